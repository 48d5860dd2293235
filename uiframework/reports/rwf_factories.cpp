// The report file's factory classes, their published properties (the
// stored order is the order of the tables below) and the reading and
// writing of a whole report file.
#include "uiframework/reports/rwf_factories.h"

#include <set>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/factory.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/filer.h"
#include "platform/os/codepage.h"

namespace {

constexpr uint16_t kOem = 866;
constexpr uint16_t kAnsi = 1251;

template <class C>
void SetOrd(TPublisher<C>& p, const char* name, const TTypeInfo* type, uint64_t (C::*get)() const,
            void (C::*set)(uint64_t)) {
  p.OrdProperty(
      name, type, [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)()); },
      [set](TObject* o, int64_t v) { (static_cast<C*>(o)->*set)(uint64_t(v)); });
}

}  // namespace

KALO_PUBLISHED(tFSColFactory) {
  SetOrd(p, "wFlags", &kReportFlagsType, &tFSColFactory::wFlags, &tFSColFactory::SetwFlags);
  p.Property("pTree", &tFSColFactory::pTree, &tFSColFactory::SetpTree);
  p.Property("CommonCode", &tFSColFactory::CommonCode, &tFSColFactory::SetCommonCode)
      .UnicodeText(kOem);
  p.Property("pParam", &tFSColFactory::pParam, &tFSColFactory::SetpParam);
  p.Property("Lines", &tFSColFactory::Lines, &tFSColFactory::SetLines);
  p.Property("PageSize", &tFSColFactory::PageSize, &tFSColFactory::SetPageSize).Default(0);
}

KALO_PUBLISHED(tFDItemFactory) {
  p.Property("ItemName", &tFDItemFactory::ItemName, &tFDItemFactory::SetItemName).UnicodeText(kOem);
  SetOrd(p, "wFlags", &kFdItemFlagsType, &tFDItemFactory::wFlags, &tFDItemFactory::SetwFlags);
  p.Property("Oper", &tFDItemFactory::Oper, &tFDItemFactory::SetOper).Default(slNone);
  p.Property("TransfInfo", &tFDItemFactory::TransfInfo, &tFDItemFactory::SetTransfInfo);
  p.Property("RequestFactory", &tFDItemFactory::RequestFactory, &tFDItemFactory::SetRequestFactory);
  p.Property("SortInfo", &tFDItemFactory::SortInfo, &tFDItemFactory::SetSortInfo);
  p.Property("OwnerNode", &tFDItemFactory::OwnerNode, &tFDItemFactory::SetOwnerNode);
}

KALO_PUBLISHED(tFFStrFactory) {
  p.Property("StrKind", &tFFStrFactory::StrKind, &tFFStrFactory::SetStrKind).Default(vRegStr);
  SetOrd(p, "StrFlags", &kParaFlagSetType, &tFFStrFactory::StrFlags, &tFFStrFactory::SetStrFlags);
}

KALO_PUBLISHED(tARFieldFactory) {
  using F = tARFieldFactory;
  p.Property("FieldName", &F::FieldName, &F::SetFieldName).UnicodeText(kAnsi);
  p.Property("VisLen", &F::VisLen, &F::SetVisLen);
  p.Property("VisDec", &F::VisDec, &F::SetVisDec).Default(0);
  SetOrd(p, "VisFlag", &kRepFieldFlagsType, &F::VisFlag, &F::SetVisFlag);
  SetOrd(p, "PrintFlag", &kRepPrintFlagsType, &F::PrintFlag, &F::SetPrintFlag);
  SetOrd(p, "FontDescr", &kMPFontDescrType, &F::FontDescr, &F::SetFontDescr);
  p.Property("FontName", &F::FontName, &F::SetFontName).UnicodeText(kOem);
  p.Property("Interval", &F::Interval, &F::SetInterval);
  p.Property("Color", &F::Color, &F::SetColor).UnicodeText(kOem);
  p.Property("EventType", &F::EventType, &F::SetEventType).Default(neWithStr);
  p.Property("ManNode", &F::ManNode, &F::SetManNode);
  p.Property("CENode", &F::CENode, &F::SetCENode);
  p.Property("CEFName", &F::CEFName, &F::SetCEFName).UnicodeText(kAnsi);
  p.Property("ExistDataIf", &F::ExistDataIf, &F::SetExistDataIf).UnicodeText(kOem);
  p.Property("PosType", &F::PosType, &F::SetPosType).Default(rfpAboveBaseLine);
  p.Property("FieldPosX", &F::FieldPosX, &F::SetFieldPosX).Default(0);
  p.Property("FieldPosY", &F::FieldPosY, &F::SetFieldPosY).Default(0);
  p.Property("NoShiftCP", &F::NoShiftCP, &F::SetNoShiftCP).Default(false);
  p.Property("FieldSizeX", &F::FieldSizeX, &F::SetFieldSizeX).Default(0);
  p.Property("FieldSizeY", &F::FieldSizeY, &F::SetFieldSizeY).Default(0);
  p.Property("DefinePrint", &F::DefinePrint, &F::SetDefinePrint).Default(false);
}

KALO_PUBLISHED(tARFStrFactory) {
  p.Property("StrData", &tARFStrFactory::StrData, &tARFStrFactory::SetStrData).UnicodeText(kOem);
}
KALO_PUBLISHED(tARFNodeFactory) {
  p.Property("SrcNode", &tARFNodeFactory::SrcNode, &tARFNodeFactory::SetSrcNode);
}
KALO_PUBLISHED(tARFDBFieldFactory) {
  p.Property("SrcFName", &tARFDBFieldFactory::SrcFName, &tARFDBFieldFactory::SetSrcFName)
      .UnicodeText(kAnsi);
}
KALO_PUBLISHED(tRFPartValueFactory) {
  p.Property("SrcField", &tRFPartValueFactory::SrcField, &tRFPartValueFactory::SetSrcField);
}
KALO_PUBLISHED(tRFParamFactory) {
  p.Property("StrData", &tRFParamFactory::StrData, &tRFParamFactory::SetStrData).UnicodeText(kAnsi);
}
KALO_PUBLISHED(tRFGroupTotalFactory) {
  p.Property("FuncType", &tRFGroupTotalFactory::FuncType, &tRFGroupTotalFactory::SetFuncType);
  p.Property("GrpNode", &tRFGroupTotalFactory::GrpNode, &tRFGroupTotalFactory::SetGrpNode);
}
KALO_PUBLISHED(tRFReportFactory) {
  p.Property("ReportName", &tRFReportFactory::ReportName, &tRFReportFactory::SetReportName)
      .UnicodeText(kOem);
  p.Property("ExecForNode", &tRFReportFactory::ExecForNode, &tRFReportFactory::SetExecForNode);
}

// ---- references that forget a component freed first

tFSColFactory::tFSColFactory() {
  InstallEventHandler(this, kEvNotifyInvalid,
                      TComEventHandler::Bind<&tFSColFactory::hnd_NotifyInvalid>(this));
}

tFSColFactory::~tFSColFactory() {
  RemoveEventHandler(this, kEvNotifyInvalid,
                     TComEventHandler::Bind<&tFSColFactory::hnd_NotifyInvalid>(this));
}

void tFSColFactory::hnd_NotifyInvalid(TComEvent& event) {
  AddError(static_cast<tEvent_NotifyInvalid*>(event.Data)->Text);
  event.Handled = true;
}

void tFSColFactory::Notification(TComponent* AComponent, TOperation Operation) {
  TReqOwnerComponent::Notification(AComponent, Operation);
  ForgetRemoved(tree_, AComponent, Operation);
  ForgetRemoved(param_, AComponent, Operation);
  ForgetRemoved(lines_, AComponent, Operation);
}

void tFDItemFactory::Notification(TComponent* AComponent, TOperation Operation) {
  TReqOwnerComponent::Notification(AComponent, Operation);
  ForgetRemoved(transfInfo_, AComponent, Operation);
  ForgetRemoved(request_, AComponent, Operation);
  ForgetRemoved(sortInfo_, AComponent, Operation);
  ForgetRemoved(ownerNode_, AComponent, Operation);
}

void tARFieldFactory::Notification(TComponent* AComponent, TOperation Operation) {
  TReqOwnerComponent::Notification(AComponent, Operation);
  ForgetRemoved(manNode_, AComponent, Operation);
  ForgetRemoved(ceNode_, AComponent, Operation);
}

void tARFNodeFactory::Notification(TComponent* AComponent, TOperation Operation) {
  tARFieldFactory::Notification(AComponent, Operation);
  ForgetRemoved(srcNode_, AComponent, Operation);
}

void tRFPartValueFactory::Notification(TComponent* AComponent, TOperation Operation) {
  tARFieldFactory::Notification(AComponent, Operation);
  ForgetRemoved(srcField_, AComponent, Operation);
}

void tRFGroupTotalFactory::Notification(TComponent* AComponent, TOperation Operation) {
  tARFDBFieldFactory::Notification(AComponent, Operation);
  ForgetRemoved(grpNode_, AComponent, Operation);
}

// ---- classes and files

namespace {

std::vector<TClass> ReportClasses() {
  return {tFSColFactory::StaticClass(),       tFDItemFactory::StaticClass(),
          tFFStrFactory::StaticClass(),       tARFieldFactory::StaticClass(),
          tARFStrFactory::StaticClass(),      tARFNodeFactory::StaticClass(),
          tARFDBFieldFactory::StaticClass(),  tRFNullFactory::StaticClass(),
          tRFStrFactory::StaticClass(),       tRFPartValueFactory::StaticClass(),
          tRFParamFactory::StaticClass(),     tRFCalcFactory::StaticClass(),
          tRFExceptionFactory::StaticClass(), tRFShNameFactory::StaticClass(),
          tRFFlNameFactory::StaticClass(),    tRFValueFactory::StaticClass(),
          tRFNumberFactory::StaticClass(),    tRFGroupTotalFactory::StaticClass(),
          tRFReportFactory::StaticClass(),    tRFPictureFactory::StaticClass(),
          tRFPageBreakFactory::StaticClass(), tSortItem::StaticClass()};
}

}  // namespace

bool RWFClassAllowed(const std::string& ClassName) {
  static const std::set<std::string> allowed = [] {
    std::set<std::string> names;
    for (TClass c : ReportClasses()) names.insert(os::LowerCase1251(c->name));
    for (const std::string& name : kRequestTextClasses) names.insert(os::LowerCase1251(name));
    return names;
  }();
  return allowed.count(os::LowerCase1251(ClassName)) != 0;
}

void RegisterReportFactoryClasses() {
  static const bool registered = [] {
    RegisterRequestFactoryClasses();
    for (TClass c : ReportClasses()) RegisterClass(c);
    return true;
  }();
  (void)registered;
}

tFSColFactory* ReadRWFFactory(TStream& Stream) {
  RegisterReportFactoryClasses();
  TReader reader(&Stream);
  reader.ClassAllowed = &RWFClassAllowed;
  Owned<TComponent> root(reader.ReadRootComponent(nullptr));
  auto* report = As<tFSColFactory>(root.get());
  if (report != nullptr) root.release();
  return report;
}

void WriteRWFFactory(TStream& Stream, tFSColFactory* Root) {
  TWriter writer(&Stream);
  writer.WriteRootComponent(Root);
  writer.FlushBuffer();
}
