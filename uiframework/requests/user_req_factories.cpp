/*
 * Translates user requests between live handlers and component trees that can be streamed. Saving
 * starts in NewUserReqFactory, which picks the factory by the handler it finds and lets SetNode
 * copy that handler into properties and named child components. Loading runs the other way:
 * CreateRequest makes a bare tUserReq of the right kind, and SetupRequest builds the handler on
 * it. Tables and fields are stored by name and looked up again on loading. SetNode and
 * SetupRequest of a class must therefore agree on child names, while the KALO_PUBLISHED blocks
 * name the properties that go with each component.
 */
#include "uiframework/requests/user_req_factories.h"

#include <memory>
#include <utility>

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/dop_req.h"
#include "dblayer/requests/dow_req.h"
#include "dblayer/requests/grproj_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/techinfo_req.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/components/factory.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/class_errors.h"
#include "platform/classes/stream.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/requests/limit_factories.h"

// A shortened copy of the RequestType names: the end iterator lies one past kLastSelectType, so
// that value is still included.
const TTypeInfo kSelectTypeInfo{
    tkEnumeration, "SelectType",
    std::vector<std::string>(TypeInfoOf<RequestType>()->EnumNames.begin(),
                             TypeInfoOf<RequestType>()->EnumNames.begin() + kLastSelectType + 1),
    nullptr};
const TTypeInfo kLimitStyleInfo{tkEnumeration,
                                "LimitStyle",
                                {"lmValue", "lmRel", "lmCalc", "lmParam", "lmLink", "lmGParam"},
                                nullptr};
const TTypeInfo kTypeClassInfo{tkEnumeration,
                               "TypeClass",
                               {"tcNone", "tcInteger", "tcReal", "tcDate", "tcTime", "tcText",
                                "tcCode", "tcDateTime", "tcRecordId"},
                               nullptr};
// Member n is the handler's moment n (change, receipt, entry).
const TTypeInfo kIsfStoreSetInfo{
    tkSet, "tIsfStoreSet", {"tisfChange", "tisfEntry", "tisfSliv"}, nullptr};

namespace {

constexpr size_t kParamNameWidth = 10;
constexpr size_t kParamCaptionWidth = 255;
constexpr int kOperandCount = 4;

// The child belongs to Owner, so callers use the returned pointer without freeing it.
template <class C>
C* AddChild(TComponent* Owner, const std::string& Name) {
  auto* child = new C();
  Owner->InsertComponent(child);
  child->SetName(Name);
  return child;
}

TObject* SchemaOf(TCustomConnection* Connection) {
  return GetIConnection(Connection)->GetDBSchemaSpecObject();
}

// The table named Name in the connection's schema; a name the schema lacks
// is reported.
TSubSchema* FindTable(TCustomConnection* Connection, const std::string& Name,
                      const TReqReportProc& Report) {
  // An empty name means that no table was stored, which is not a mismatch and goes unreported.
  if (Name.empty()) return nullptr;
  TSubSchema* table = mdbapi::GetTableDescr(SchemaOf(Connection), Name);
  if (table == nullptr) Report(Format(_SReqTableNotFound, Name.c_str()));
  return table;
}

// The name of field N of the node's table ("" without table or field).
std::string FieldOfNode(tRequest* Node, int16_t N) {
  TObject* table = Node->GetTable();
  return table != nullptr && N >= 1 ? mdbapi::FieldName(mdbapi::DescrOf(table), N) : std::string();
}

// Gives -1 both for a missing table and for an unresolved name, without a report, so callers store
// -1 as the field number.
int16_t FieldNumber(TObject* Table, const std::string& Name) {
  const int n = Table != nullptr ? mdbapi::FieldNum(mdbapi::DescrOf(Table), Name) : -1;
  return static_cast<int16_t>(n < 0 ? -1 : n);
}

// --- Days of the week ---

void StoreBound(TComponent* Owner, const tDOWLimit* Bound, const std::string& Name) {
  // A missing bound creates no child, and LoadBound turns the missing child back into a null
  // bound.
  if (Bound == nullptr) return;
  auto* info = AddChild<tDOWLimitInfo>(Owner, Name);
  info->SetStyle(Bound->Style);
  // Only the members that the style uses are written: the value for lmValue, the two parameter
  // names for the other styles. LoadBound branches the same way.
  if (Bound->Style == lmValue) {
    info->SetValue(Bound->Value);
  } else {
    info->SetParamName(Bound->ParamName);
    info->SetParamLongName(Bound->ParamLongName);
  }
}

std::unique_ptr<tDOWLimit> LoadBound(TComponent* Stored) {
  auto* info = As<tDOWLimitInfo>(Stored);
  if (info == nullptr) return nullptr;
  auto bound = std::make_unique<tDOWLimit>();
  bound->Style = info->Style();
  if (info->Style() == lmValue) {
    bound->Value = info->Value();
  } else {
    // The stored text can have any length, so it is cut to the widths declared above: a name of 14
    // bytes keeps its first 10.
    bound->ParamName = info->ParamName().substr(0, kParamNameWidth);
    bound->ParamLongName = info->ParamLongName().substr(0, kParamCaptionWidth);
  }
  return bound;
}

// --- Group match ---

void StoreFieldList(TComponent* Owner, const tSubFieldsList& List, const std::string& Name) {
  // An empty list leaves no child at all, and LoadFieldList reads that back as an empty list.
  if (List.Fields.empty()) return;
  auto* list = AddChild<TReqComponentList>(Owner, Name);
  for (int16_t n : List.Fields) {
    // The name is built before the child is inserted, so the first item counts 0 children and
    // becomes Item1.
    auto* item = AddChild<tStringItem>(list, "Item" + std::to_string(list->ComponentCount() + 1));
    // The item is made even when its field has no name to store, with the value left unset, so the
    // positions in the list are kept.
    if (List.Sub != nullptr && n >= 1) item->SetValue(mdbapi::FieldName(List.Sub, n));
  }
}

std::vector<int16_t> LoadFieldList(TComponent* Stored, TSubSchema* Table) {
  std::vector<int16_t> fields;
  auto* list = As<TReqOwnerComponent>(Stored);
  if (list == nullptr) return fields;
  for (int i = 0; i < list->ComponentCount(); ++i) {
    if (auto* item = As<tStringItem>(list->Components(i))) {
      // An unresolved name is pushed as -1 and not dropped, so the fields after it keep their
      // positions.
      fields.push_back(FieldNumber(Table, item->Value()));
    }
  }
  return fields;
}

// --- Field comparison ---

bool IsMoment(uint8_t Class) { return Class == tcDate || Class == tcTime || Class == tcDateTime; }

// The four operands, checked before anything is built: fewer cannot be a
// comparison.
std::vector<tDiffParam*> StoredOperands(TReqOwnerComponent* Factory) {
  std::vector<tDiffParam*> operands;
  auto* list = As<TReqOwnerComponent>(Factory->Child("DiffParams"));
  for (int n = 1; n <= kOperandCount; ++n) {
    // A missing list is treated like a missing operand, so both end in the same read error.
    auto* param =
        list != nullptr ? As<tDiffParam>(list->Child("Item" + std::to_string(n))) : nullptr;
    if (param == nullptr) throw EReadError(_SInvalidStreamFormat);
    operands.push_back(param);
  }
  return operands;
}

}  // namespace

tUserReq* TUserReqFactory::NewUserReq(const char* KindId) { return new tUserReq(0, KindId); }

// --- tDOWReqFactory ---

void tDOWReqFactory::SetNode(tRequest* Node) {
  // The cast relies on NewUserReqFactory, which picks this class only after GetDOWRequestHnd
  // returned a handler for the node, so hnd is not null on that path.
  TRequestFactory::SetNode(Node);
  tDOWRequestHnd* hnd = GetDOWRequestHnd(static_cast<tUserReq*>(Node));
  oper_ = hnd->Oper;
  fldName_ = FieldOfNode(Node, hnd->DateField);
  StoreBound(this, hnd->LowLimit.get(), "LowLimit");
  StoreBound(this, hnd->HighLimit.get(), "HighLimit");
}

tUserReq* tDOWReqFactory::CreateRequest() { return NewUserReq(kDOWKindId); }

void tDOWReqFactory::SetupRequest(TCustomConnection*, tUserReq* Node, const TReqReportProc&) {
  // The handler takes Node in its constructor, and this code neither keeps the pointer nor frees
  // it.
  auto* hnd = new tDOWRequestHnd(Node);
  hnd->Oper = oper_;
  // The number comes from the table as it is now: a field saved by name when it was number 3 gives
  // 5 if it has since become the fifth.
  hnd->DateField = FieldNumber(Node->GetTable(), fldName_);
  hnd->LowLimit = LoadBound(Child("LowLimit"));
  hnd->HighLimit = LoadBound(Child("HighLimit"));
}

// --- TDopReqFactory ---

void TDopReqFactory::SetHandler(TDopReqHandler* Handler) {
  // The cast pairs with the one in Apply: an EditPart of -1 is kept as 65535 and comes back as -1.
  reqIndex_ = static_cast<uint16_t>(Handler->EditPart);
  table_ = Handler->pSub() != nullptr ? mdbapi::GetName(Handler->pSub()) : std::string();
  factory::CreateFactoryByObject(Handler->GetDopReq(), this, "ReqFactory");
}

void TDopReqFactory::Apply(TCustomConnection* Connection, TDopReqHandler* Handler,
                           const TReqReportProc& Report) {
  Handler->EditPart = static_cast<int16_t>(reqIndex_);
  // Must precede the recovery below, which takes pSub() as the table of the sub-request.
  Handler->SetpSub(FindTable(Connection, table_, Report));
  auto* stored = As<TRequestFactory>(Child("ReqFactory"));
  // Without a stored request only the part index and the table are set, and SetDopReq is not
  // called.
  if (stored == nullptr) return;
  Handler->SetDopReq(RecoverSubRequest(stored, Connection, Handler->pSub(), Report));
}

// --- TGrProjReqFactory ---

void TGrProjReqFactory::SetNode(tRequest* Node) {
  TRequestFactory::SetNode(Node);
  auto* req = static_cast<tUserReq*>(Node);
  tGrProjRequest* hnd = GetGrProjRequest(req);
  // Pairs each field list with the member that receives its table name, so one loop body serves
  // both. A list without a table gives an empty name, which FindTable later reads as no table.
  for (auto [list, name] :
       {std::pair{&hnd->SrcList, &srcName_}, std::pair{&hnd->DstList, &dstName_}}) {
    *name = list->Sub != nullptr ? mdbapi::GetName(list->Sub) : std::string();
  }
  StoreFieldList(this, hnd->SrcList, "SrcList");
  StoreFieldList(this, hnd->DstList, "DstList");
  // A request without this handler gets no child, and SetupRequest then leaves Dop as the
  // constructor made it.
  if (TDopReqHandler* dop = GetDopRequest(req)) {
    AddChild<TDopReqFactory>(this, "DopReqFactory")->SetHandler(dop);
  }
}

tUserReq* TGrProjReqFactory::CreateRequest() { return NewUserReq(kGrProjKindId); }

void TGrProjReqFactory::SetupRequest(TCustomConnection* Connection, tUserReq* Node,
                                     const TReqReportProc& Report) {
  auto* hnd = new tGrProjRequest(Node);
  // The tables have to be known before the field lists, since LoadFieldList turns names into
  // numbers through Sub. With a null Sub each stored field becomes -1.
  hnd->SrcList.Sub = FindTable(Connection, srcName_, Report);
  hnd->DstList.Sub = FindTable(Connection, dstName_, Report);
  hnd->SrcList.Fields = LoadFieldList(Child("SrcList"), hnd->SrcList.Sub);
  hnd->DstList.Fields = LoadFieldList(Child("DstList"), hnd->DstList.Sub);
  if (auto* dop = As<TDopReqFactory>(Child("DopReqFactory")))
    dop->Apply(Connection, hnd->Dop, Report);
}

// --- tCmpFieldsReqFactory ---

void tCmpFieldsReqFactory::SetNode(tRequest* Node) {
  TRequestFactory::SetNode(Node);
  tRecordRequestHnd* hnd = GetRecRequest(static_cast<tUserReq*>(Node));
  operation_ = hnd->Operation;
  compareType_ = hnd->CompareType;
  differenceType_ = hnd->DifferenceType;
  // The child is made for any compare type, but only the members belonging to that type are filled
  // in.
  auto* diff = AddChild<tDiffInfo>(this, "Difference");
  if (compareType_ == tcInteger) diff->SetvInt(hnd->vInt());
  if (compareType_ == tcReal) diff->SetvReal(static_cast<double>(hnd->vReal));
  if (IsMoment(compareType_)) {
    diff->SetvYears(hnd->vYears);
    diff->SetvMonths(hnd->vMonths);
    diff->SetvDays(hnd->vDays);
    diff->SetvTime(hnd->vTime);
  }
  auto* params = AddChild<TReqComponentList>(this, "DiffParams");
  // Child names and Operand() count from 1, the handler's arrays from 0: Item1 describes
  // Operand(1) and ParamName[0].
  for (int n = 1; n <= kOperandCount; ++n) {
    auto* param = AddChild<tDiffParam>(params, "Item" + std::to_string(n));
    param->SetParamName(hnd->ParamName[n - 1]);
    param->SetParamType(hnd->ParamType[n - 1]);
    GetTransferList(param, hnd->Operand(n), "Operand");
  }
}

tUserReq* tCmpFieldsReqFactory::CreateRequest() { return NewUserReq(kRecordKindId); }

void tCmpFieldsReqFactory::SetupRequest(TCustomConnection* Connection, tUserReq* Node,
                                        const TReqReportProc& Report) {
  const std::vector<tDiffParam*> operands = StoredOperands(this);
  auto* hnd = new tRecordRequestHnd(Node);
  hnd->Operation = operation_;
  hnd->CompareType = compareType_;
  hnd->DifferenceType = differenceType_;
  // Optional, unlike the operands: without it the handler keeps the difference values it was
  // constructed with.
  if (auto* diff = As<tDiffInfo>(Child("Difference"))) {
    if (compareType_ == tcInteger) hnd->vInt() = diff->vInt();
    if (compareType_ == tcReal) hnd->vReal = diff->vReal();
    if (IsMoment(compareType_)) {
      hnd->vYears = diff->vYears();
      hnd->vMonths = diff->vMonths();
      hnd->vDays = diff->vDays();
      hnd->vTime = diff->vTime();
    }
  }
  for (int n = 1; n <= kOperandCount; ++n) {
    // The vector counts from 0, so operand 1 comes from operands[0]. StoredOperands has already
    // ensured that all four entries are present.
    tDiffParam* param = operands[n - 1];
    hnd->SetOperand(n, BuildDbTransferInfo(SchemaOf(Connection), param->Child("Operand"), Report));
    hnd->ParamName[n - 1] = param->ParamName().substr(0, kParamCaptionWidth);
    hnd->ParamType[n - 1] = param->ParamType();
  }
}

// --- tTechInfoRequest ---

void tTechInfoRequest::SetNode(tRequest* Node) {
  TRequestFactory::SetNode(Node);
  tTechInfoRequestHnd* hnd = GetTechInfoRequest(static_cast<tUserReq*>(Node));
  oper_ = hnd->Condition;
  fields_ = hnd->Kinds;
  // These four child names are the link to SetupRequest, which looks the limits up by the same
  // text. A name changed on one side only would lose its limit on loading.
  factory::CreateFactoryByObject(hnd->LowDate, this, "LowDateLimit");
  factory::CreateFactoryByObject(hnd->LowTime, this, "LowTimeLimit");
  factory::CreateFactoryByObject(hnd->HighDate, this, "HighDateLimit");
  factory::CreateFactoryByObject(hnd->HighTime, this, "HighTimeLimit");
}

tUserReq* tTechInfoRequest::CreateRequest() { return NewUserReq(kTechInfoKindId); }

void tTechInfoRequest::SetupRequest(TCustomConnection* Connection, tUserReq* Node,
                                    const TReqReportProc&) {
  auto* hnd = new tTechInfoRequestHnd(Node);
  hnd->Condition = oper_;
  hnd->Kinds = fields_;
  auto limit = [&](const char* Name) {
    return GetLimitByFactory(As<TAbstractLimitFactory>(Child(Name)), Connection);
  };
  tTechInfoRequestHnd::Replace(hnd->LowDate, limit("LowDateLimit"));
  tTechInfoRequestHnd::Replace(hnd->LowTime, limit("LowTimeLimit"));
  tTechInfoRequestHnd::Replace(hnd->HighDate, limit("HighDateLimit"));
  tTechInfoRequestHnd::Replace(hnd->HighTime, limit("HighTimeLimit"));
}

// --- Registration ---

KALO_PUBLISHED(tDOWReqFactory) {
  p.OrdProperty(
      "Oper", &kSelectTypeInfo,
      [](const TObject* o) { return int64_t{static_cast<const tDOWReqFactory*>(o)->Oper()}; },
      [](TObject* o, int64_t v) { static_cast<tDOWReqFactory*>(o)->SetOper(uint8_t(v)); });
  p.Property("FldName", &tDOWReqFactory::FldName, &tDOWReqFactory::SetFldName).WideString();
}
KALO_PUBLISHED(tDOWLimitInfo) {
  p.OrdProperty(
      "Style", &kLimitStyleInfo,
      [](const TObject* o) { return int64_t{static_cast<const tDOWLimitInfo*>(o)->Style()}; },
      [](TObject* o, int64_t v) { static_cast<tDOWLimitInfo*>(o)->SetStyle(uint8_t(v)); });
  p.Property("Value", &tDOWLimitInfo::Value, &tDOWLimitInfo::SetValue);
  p.Property("ParamName", &tDOWLimitInfo::ParamName, &tDOWLimitInfo::SetParamName).WideString();
  p.Property("ParamLongName", &tDOWLimitInfo::ParamLongName, &tDOWLimitInfo::SetParamLongName)
      .WideString();
}
KALO_PUBLISHED(TGrProjReqFactory) {
  p.Property("SrcName", &TGrProjReqFactory::SrcName, &TGrProjReqFactory::SetSrcName).WideString();
  p.Property("DstName", &TGrProjReqFactory::DstName, &TGrProjReqFactory::SetDstName).WideString();
}
KALO_PUBLISHED(tStringItem) {
  p.Property("Value", &tStringItem::Value, &tStringItem::SetValue).WideString();
}
KALO_PUBLISHED(TDopReqFactory) {
  p.Property("Table", &TDopReqFactory::Table, &TDopReqFactory::SetTable).WideString();
  p.Property("ReqIndex", &TDopReqFactory::ReqIndex, &TDopReqFactory::SetReqIndex);
}
KALO_PUBLISHED(tCmpFieldsReqFactory) {
  p.Property("Operation", &tCmpFieldsReqFactory::Operation, &tCmpFieldsReqFactory::SetOperation);
  p.OrdProperty(
      "CompareType", &kTypeClassInfo,
      [](const TObject* o) {
        return int64_t{static_cast<const tCmpFieldsReqFactory*>(o)->CompareType()};
      },
      [](TObject* o, int64_t v) {
        static_cast<tCmpFieldsReqFactory*>(o)->SetCompareType(uint8_t(v));
      });
  p.Property("DifferenceType", &tCmpFieldsReqFactory::DifferenceType,
             &tCmpFieldsReqFactory::SetDifferenceType);
}
KALO_PUBLISHED(tDiffInfo) {
  // This property is accepted but carries nothing: reading gives tcNone and the setter drops the
  // value, so a stream that contains it can still be read.
  p.OrdProperty(
      "What", &kTypeClassInfo, [](const TObject*) { return int64_t{tcNone}; },
      [](TObject*, int64_t) {});
  p.Property("vInt", &tDiffInfo::vInt, &tDiffInfo::SetvInt);
  p.Property("vReal", &tDiffInfo::vReal, &tDiffInfo::SetvReal);
  p.Property("vYears", &tDiffInfo::vYears, &tDiffInfo::SetvYears);
  p.Property("vMonths", &tDiffInfo::vMonths, &tDiffInfo::SetvMonths);
  p.Property("vDays", &tDiffInfo::vDays, &tDiffInfo::SetvDays);
  p.Property("vTime", &tDiffInfo::vTime, &tDiffInfo::SetvTime);
}
KALO_PUBLISHED(tDiffParam) {
  p.Property("ParamName", &tDiffParam::ParamName, &tDiffParam::SetParamName).WideString();
  p.Property("ParamType", &tDiffParam::ParamType, &tDiffParam::SetParamType);
}
KALO_PUBLISHED(tTechInfoRequest) {
  // Uses the full RequestType list, unlike tDOWReqFactory, whose Oper stops at kLastSelectType.
  p.OrdProperty(
      "Oper", TypeInfoOf<RequestType>(),
      [](const TObject* o) { return int64_t{static_cast<const tTechInfoRequest*>(o)->Oper()}; },
      [](TObject* o, int64_t v) { static_cast<tTechInfoRequest*>(o)->SetOper(uint8_t(v)); });
  // The set travels as a bit mask in which bit n stands for member n of kIsfStoreSetInfo:
  // tisfChange and tisfSliv together give 1 + 4 = 5.
  p.OrdProperty(
      "Fields", &kIsfStoreSetInfo,
      [](const TObject* o) { return int64_t{static_cast<const tTechInfoRequest*>(o)->Fields()}; },
      [](TObject* o, int64_t v) { static_cast<tTechInfoRequest*>(o)->SetFields(uint8_t(v)); });
}

// Helper classes such as tStringItem and tDiffParam are listed beside the factories because they
// are stored as components of their own.
std::vector<TClass> UserReqFactoryClasses() {
  return {tDOWReqFactory::StaticClass(),    tDOWLimitInfo::StaticClass(),
          TGrProjReqFactory::StaticClass(), tStringItem::StaticClass(),
          TDopReqFactory::StaticClass(),    tCmpFieldsReqFactory::StaticClass(),
          tDiffInfo::StaticClass(),         tDiffParam::StaticClass(),
          tTechInfoRequest::StaticClass()};
}

// Returns null for an object that is no tUserReq, a null pointer included, and for a user request
// of a kind not tested below. A new kind needs its own branch here.
TComponent* NewUserReqFactory(TObject* Obj, TComponent* Owner) {
  auto* req = dynamic_cast<tUserReq*>(Obj);
  if (req == nullptr) return nullptr;
  TUserReqFactory* made = nullptr;
  // The getters are used as kind tests: the first one that finds its handler on the request
  // decides the factory class.
  if (GetDOWRequestHnd(req) != nullptr) {
    made = new tDOWReqFactory();
  } else if (GetGrProjRequest(req) != nullptr) {
    made = new TGrProjReqFactory();
  } else if (GetRecRequest(req) != nullptr) {
    made = new tCmpFieldsReqFactory();
  } else if (GetTechInfoRequest(req) != nullptr) {
    made = new tTechInfoRequest();
  }
  if (made == nullptr) return nullptr;
  return PlaceFactory(made, Owner, [&](TUserReqFactory* f) { f->SetNode(req); });
}
