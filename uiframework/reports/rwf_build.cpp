// Factory tree <-> run-time model.
#include "uiframework/reports/rwf_build.h"

#include <functional>
#include <unordered_map>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_conv.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/factory.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/reports/report_params.h"
#include "uiframework/requests/record_factories.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/request_storage.h"

namespace {

// One report field kind: its model class name (as the factory request
// names it), a new empty model field and a new empty factory.
struct FieldKind {
  const char* name;
  TClass factoryClass;
  tARField* (*makeField)();
  tARFieldFactory* (*makeFactory)();
};

template <class F, class M>
FieldKind Kind(const char* name) {
  return {name, F::StaticClass(), [] { return static_cast<tARField*>(new M()); },
          [] { return static_cast<tARFieldFactory*>(new F()); }};
}

const std::vector<FieldKind>& FieldKinds() {
  static const std::vector<FieldKind> kinds = {
      Kind<tARFieldFactory, tARField>("tARField"),
      Kind<tARFStrFactory, tARFStr>("tARFStr"),
      Kind<tARFNodeFactory, tARFNode>("tARFNode"),
      Kind<tARFDBFieldFactory, tARFDBField>("tARFDBField"),
      Kind<tRFNullFactory, tRFNull>("tRFNull"),
      Kind<tRFStrFactory, tRFStr>("tRFStr"),
      Kind<tRFPartValueFactory, tRFPartValue>("tRFPartValue"),
      Kind<tRFParamFactory, tRFParam>("tRFParam"),
      Kind<tRFCalcFactory, tRFCalc>("tRFCalc"),
      Kind<tRFExceptionFactory, tRFException>("tRFException"),
      Kind<tRFShNameFactory, tRFShName>("tRFShName"),
      Kind<tRFFlNameFactory, tRFFlName>("tRFFlName"),
      Kind<tRFNumberFactory, tRFNumber>("tRFNumber"),
      Kind<tRFGroupTotalFactory, tRFGroupTotal>("tRFGroupTotal"),
      Kind<tRFReportFactory, tRFReport>("tRFReport"),
      Kind<tRFPictureFactory, tRFPicture>("tRFPicture"),
      Kind<tRFPageBreakFactory, tRFPageBreak>("tRFPageBreak"),
      Kind<tRFValueFactory, tRFValue>("tRFValue"),
  };
  return kinds;
}

template <class C>
C* Add(TComponent* owner, const std::string& name) {
  auto* c = new C();
  owner->InsertComponent(c);
  c->SetName(name);
  return c;
}

std::string ItemName(int index) { return "item" + std::to_string(index + 1); }

// The children of a list component of class C, in order.
template <class C>
std::vector<C*> ChildrenOf(TComponent* list) {
  std::vector<C*> out;
  if (list == nullptr) return out;
  for (int i = 0; i < list->ComponentCount(); ++i) {
    if (auto* c = As<C>(list->Components(i))) out.push_back(c);
  }
  return out;
}

// The node factory of Tree at the node's index, and back.
TComponent* NodeFactory(TComponent* tree, const tFDItem* node) {
  if (node == nullptr) return nullptr;
  const int index = node->Collection->IndexOfNode(node);
  std::vector<tFDItemFactory*> items = ChildrenOf<tFDItemFactory>(tree);
  return index >= 0 && index < static_cast<int>(items.size()) ? items[index] : nullptr;
}

tFDItem* NodeOf(tFSCol* report, TComponent* tree, TComponent* factory) {
  if (factory == nullptr) return nullptr;
  std::vector<tFDItemFactory*> items = ChildrenOf<tFDItemFactory>(tree);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == factory && static_cast<int>(i) < report->Nodes()->Count())
      return report->Nodes()->Item(static_cast<int>(i));
  }
  return nullptr;
}

const FieldKind* KindOfObject(TObject* obj) {
  for (const FieldKind& k : FieldKinds()) {
    if (SameText(obj->ClassName(), k.name)) return &k;
  }
  return nullptr;
}

const FieldKind* KindOfFactory(TComponent* f) {
  for (const FieldKind& k : FieldKinds()) {
    if (f->ClassType() == k.factoryClass) return &k;
  }
  return nullptr;
}

// The tree's root factory: the Tree the references lead to.
TComponent* TreeOf(TComponent* fieldFactory) {
  for (TComponent* c = fieldFactory; c != nullptr; c = c->Owner()) {
    if (auto* root = As<tFSColFactory>(c)) return root->pTree();
  }
  return nullptr;
}

void SetupFieldData(tARFieldFactory* f, tARField* field) {
  TComponent* tree = TreeOf(f);
  f->SetFieldName(field->FieldName);
  f->SetVisLen(field->VisLen);
  f->SetVisDec(field->VisDec);
  f->SetVisFlag(FieldWordToSet(field->VisFlag));
  f->SetPrintFlag(PrintWordToSet(field->PrintFlag));
  f->SetFontDescr(field->Font.Style);
  if ((field->Font.Style & fsTrueType) != 0) f->SetFontName(field->Font.Name);
  f->SetInterval(field->Font.Interval);
  f->SetColor(field->Font.Color);
  if (field->ManNode != nullptr) {
    f->SetEventType(field->EventType);
    f->SetManNode(NodeFactory(tree, field->ManNode));
  }
  f->SetCENode(NodeFactory(tree, field->CENode));
  if (field->CENode != nullptr) f->SetCEFName(field->CEFName);
  f->SetExistDataIf(field->ExistDataIf);
  if (!field->ExistDataIf.empty()) f->SetDefinePrint(field->DefinePrint);
  f->SetPosType(field->PosType);
  f->SetFieldPosX(field->FieldPosX);
  f->SetFieldPosY(field->FieldPosY);
  f->SetNoShiftCP(field->NoShiftCP);
  f->SetFieldSizeX(field->FieldSizeX);
  f->SetFieldSizeY(field->FieldSizeY);
  if (auto* s = dynamic_cast<tARFStr*>(field)) {
    if (auto* fs = As<tARFStrFactory>(f)) fs->SetStrData(s->StrData);
    if (auto* fp = As<tRFParamFactory>(f)) fp->SetStrData(s->StrData);
  }
  if (auto* n = dynamic_cast<tARFNode*>(field)) {
    if (auto* fn = As<tARFNodeFactory>(f)) fn->SetSrcNode(NodeFactory(tree, n->SrcNode));
  }
  if (auto* d = dynamic_cast<tARFDBField*>(field)) {
    if (auto* fd = As<tARFDBFieldFactory>(f)) fd->SetSrcFName(d->SrcFName);
  }
  if (auto* t = dynamic_cast<tRFGroupTotal*>(field)) {
    auto* ft = static_cast<tRFGroupTotalFactory*>(f);
    ft->SetFuncType(t->FuncType);
    ft->SetGrpNode(NodeFactory(tree, t->GrpNode));
  }
  if (auto* r = dynamic_cast<tRFReport*>(field)) {
    auto* fr = static_cast<tRFReportFactory*>(f);
    fr->SetReportName(r->ReportName);
    fr->SetExecForNode(r->ExecForNode);
  }
}

void FillField(tARField* field, tARFieldFactory* f, tFSCol* report, TComponent* tree) {
  field->FieldName = f->FieldName();
  field->VisLen = f->VisLen();
  field->VisDec = f->VisDec();
  field->VisFlag = SetToWord(f->VisFlag(), kRepFieldFlagBits);
  field->PrintFlag = static_cast<uint8_t>(SetToWord(f->PrintFlag(), kRepPrintFlagBits));
  field->Font.Style = static_cast<uint16_t>(f->FontDescr());
  field->Font.Name = f->FontName();
  field->Font.Interval = f->Interval();
  field->Font.Color = f->Color();
  field->ManNode = NodeOf(report, tree, f->ManNode());
  field->EventType = field->ManNode != nullptr ? f->EventType() : neWithStr;
  field->CENode = NodeOf(report, tree, f->CENode());
  if (field->CENode != nullptr) field->CEFName = f->CEFName();
  field->ExistDataIf = f->ExistDataIf();
  field->DefinePrint = f->DefinePrint();
  field->PosType = f->PosType();
  field->FieldPosX = f->FieldPosX();
  field->FieldPosY = f->FieldPosY();
  field->NoShiftCP = f->NoShiftCP();
  field->FieldSizeX = f->FieldSizeX();
  field->FieldSizeY = f->FieldSizeY();
  if (auto* s = dynamic_cast<tARFStr*>(field)) {
    if (auto* fs = As<tARFStrFactory>(f)) s->StrData = fs->StrData();
    if (auto* fp = As<tRFParamFactory>(f)) s->StrData = fp->StrData();
  }
  if (auto* n = dynamic_cast<tARFNode*>(field)) {
    if (auto* fn = As<tARFNodeFactory>(f)) n->SrcNode = NodeOf(report, tree, fn->SrcNode());
  }
  if (auto* d = dynamic_cast<tARFDBField*>(field)) {
    if (auto* fd = As<tARFDBFieldFactory>(f)) d->SrcFName = fd->SrcFName();
  }
  if (auto* t = dynamic_cast<tRFGroupTotal*>(field)) {
    auto* ft = static_cast<tRFGroupTotalFactory*>(f);
    t->FuncType = ft->FuncType();
    t->GrpNode = NodeOf(report, tree, ft->GrpNode());
  }
  if (auto* r = dynamic_cast<tRFReport*>(field)) {
    auto* fr = static_cast<tRFReportFactory*>(f);
    r->ReportName = fr->ReportName();
    r->ExecForNode = fr->ExecForNode();
  }
}

// The messages of one node's path steps against the schema.
std::string StepMessages(TObject* schema, TComponent* transfInfo) {
  std::vector<std::string> out;
  std::vector<tTransfInfo*> steps = ChildrenOf<tTransfInfo>(transfInfo);
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& name = steps[i]->Table();
    TSubSchema* table = name.empty() ? nullptr : mdbapi::GetTableDescr(schema, name);
    if (table == nullptr) {
      out.push_back(name.empty() ? std::string(_SReportNoTable)
                                 : Format("Не найден описатель таблицы \"%s\".", name.c_str()));
      continue;
    }
    auto check = [&](const std::string& field) {
      if (field.empty()) {
        out.push_back(Format(_SReportNoField, name.c_str()));
      } else if (field != "Текст" && mdbapi::FieldNum(table, field) < 0) {
        out.push_back(Format("Не найдено поле \"%s\" в описателе таблицы \"%s\".", field.c_str(),
                             name.c_str()));
      }
    };
    if (i + 1 < steps.size()) check(steps[i]->DstField());
    if (i > 0) check(steps[i]->SrcField());
  }
  std::string text;
  for (const std::string& m : out) text += (text.empty() ? "" : "\r\n") + m;
  return text;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : "\r\n") + l;
  return text;
}

// Every walk up the tree (levels, totals, the run's counts) follows the
// chiefs until there is none: a chain that comes back would never end. Each
// node is passed once: on the chain being followed, then checked.
void RefuseChiefCycles(tFDCollection* nodes) {
  std::unordered_map<const tFDItem*, bool> checked;  // false: on the chain
  std::vector<const tFDItem*> chain;
  for (int i = 0; i < nodes->Count(); ++i) {
    chain.clear();
    const tFDItem* at = nodes->Item(i);
    for (; at != nullptr && checked.count(at) == 0; at = at->Chief) {
      checked[at] = false;
      chain.push_back(at);
    }
    if (at != nullptr && !checked[at]) {
      throw ELog(EError(Format(_SReportChiefCycle, at->GetVName().c_str())), 1);
    }
    for (const tFDItem* n : chain) checked[n] = true;
  }
}

void BuildNodes(TCustomConnection* connection, tFSColFactory* root, tFSCol* report) {
  TObject* schema = GetIConnection(connection)->GetDBSchemaSpecObject();
  TComponent* tree = root->pTree();
  tFDCollection* nodes = report->Nodes();
  if (auto* rec = As<TRecordFactory>(root->pParam())) nodes->SetParamRec(rec->RecoverRecord());
  std::vector<tFDItemFactory*> items = ChildrenOf<tFDItemFactory>(tree);
  for (tFDItemFactory* f : items) {
    std::string last;
    PTransferInfo path = BuildDbTransferInfo(
        schema, f->TransfInfo(), [](const std::string&) {}, &last);
    auto* node = nodes->AddNode(new tFDItem(nodes, nullptr, path));
    node->Flags = static_cast<uint16_t>(SetToWord(f->wFlags(), kNodeFlagBits));
    node->Name = f->ItemName();
    node->Link = f->Oper();
    if (auto* rf = As<TRequestFactory>(f->RequestFactory())) {
      node->Request = SafeRecoverRequest(connection, rf, true);
    }
    node->SortList = GetSortInfo(node->Table(), f->SortInfo());
  }
  for (size_t i = 0; i < items.size(); ++i) {
    nodes->Item(static_cast<int>(i))->Chief = NodeOf(report, tree, items[i]->OwnerNode());
  }
  RefuseChiefCycles(nodes);
  // Checks: every node below the root against the schema.
  for (size_t i = 0; i < items.size(); ++i) {
    tFDItem* node = nodes->Item(static_cast<int>(i));
    if (node->Chief == nullptr) continue;
    std::string text = StepMessages(schema, items[i]->TransfInfo());
    if (auto* rf = As<TRequestFactory>(items[i]->RequestFactory());
        rf != nullptr && !rf->MismatchList().empty()) {
      text += (text.empty() ? "" : "\r\n") + std::string(_SReportRequestErrors) +
              TrimmedText(JoinLines(rf->MismatchList()));
    }
    if (!text.empty()) {
      NotifyInvalid(root, _SReportNodeErrors + node->GetVName() + ":\r\n" + text);
    }
  }
}

void BuildLines(tFSColFactory* root, tFSCol* report) {
  TComponent* tree = root->pTree();
  std::vector<std::pair<tRFPartValue*, tRFPartValueFactory*>> parts;
  for (tFFStrFactory* lf : ChildrenOf<tFFStrFactory>(root->Lines())) {
    auto* line = report->AddLine(new tFFStr());
    line->Kind = lf->StrKind();
    line->Flags = static_cast<uint8_t>(lf->StrFlags());
    for (tARFieldFactory* ff : ChildrenOf<tARFieldFactory>(lf)) {
      tARField* field = line->AddField(GetReportField(ff, report, root));
      if (auto* pv = As<tRFPartValueFactory>(ff))
        parts.emplace_back(static_cast<tRFPartValue*>(field), pv);
    }
  }
  // Part values: the source at the same line and position.
  std::vector<tFFStrFactory*> lines = ChildrenOf<tFFStrFactory>(root->Lines());
  for (auto& [field, f] : parts) {
    TComponent* src = f->SrcField();
    for (size_t l = 0; l < lines.size() && field->SrcField == nullptr; ++l) {
      std::vector<tARFieldFactory*> fields = ChildrenOf<tARFieldFactory>(lines[l]);
      for (size_t k = 0; k < fields.size(); ++k) {
        if (fields[k] == src) field->SrcField = report->Line(static_cast<int>(l))->Field(k);
      }
    }
  }
  (void)tree;
}

}  // namespace

tARFieldFactory* NewFieldFactory(tARField* Field, TComponent* Owner) {
  const FieldKind* kind = KindOfObject(Field);
  if (kind == nullptr) return nullptr;
  return PlaceFactory(kind->makeFactory(), Owner,
                      [&](tARFieldFactory* f) { SetupFieldData(f, Field); });
}

tARField* GetReportField(tARFieldFactory* Factory, tFSCol* Report, tFSColFactory* Root) {
  const FieldKind* kind = KindOfFactory(Factory);
  if (kind == nullptr) return nullptr;
  tARField* field = kind->makeField();
  FillField(field, Factory, Report, Root->pTree());
  return field;
}

PFieldList GetSortInfo(TObject* Table, TComponent* SortInfo) {
  if (Table == nullptr) return nullptr;
  std::vector<int16_t> numbers;
  for (tSortItem* item : ChildrenOf<tSortItem>(SortInfo)) {
    const int n = mdbapi::FieldNum(Table, item->Field());
    if (n > 0) numbers.push_back(static_cast<int16_t>(item->Order() == stDescend ? -n : n));
  }
  if (numbers.empty()) return nullptr;
  PFieldList list = NewFieldList(Table, static_cast<uint16_t>(numbers.size()));
  list->Fields = numbers;
  return list;
}

TComponent* BuildTree(TComponent* Owner, tFDCollection* Nodes) {
  if (Nodes == nullptr) return nullptr;
  auto* tree = new TReqComponentList();
  tree->SetName("Tree");
  if (Owner != nullptr) Owner->InsertComponent(tree);
  std::vector<tFDItemFactory*> made;
  for (int i = 0; i < Nodes->Count(); ++i) {
    tFDItem* node = Nodes->Item(i);
    auto* f = Add<tFDItemFactory>(tree, ItemName(i));
    made.push_back(f);
    f->SetItemName(node->Name);
    f->SetwFlags(NodeWordToSet(node->Flags));
    f->SetOper(node->Link);
    f->SetTransfInfo(GetTransferList(f, node->TransInfo, "TransfInfo"));
    f->SetRequestFactory(factory::CreateFactoryByObject(node->Request, f, "Request"));
    if (node->SortList != nullptr && node->SortList->Count() > 0) {
      auto* sort = Add<TReqComponentList>(f, "SortInfo");
      for (size_t k = 0; k < node->SortList->Fields.size(); ++k) {
        const int16_t n = node->SortList->Fields[k];
        auto* item = Add<tSortItem>(sort, ItemName(static_cast<int>(k)));
        item->SetField(mdbapi::FieldName(node->Table(), n < 0 ? -n : n));
        item->SetOrder(n < 0 ? stDescend : stAscend);
      }
      f->SetSortInfo(sort);
    }
  }
  for (int i = 0; i < Nodes->Count(); ++i) {
    tFDItem* chief = Nodes->Item(i)->Chief;
    const int at = chief != nullptr ? Nodes->IndexOfNode(chief) : -1;
    if (at >= 0) made[i]->SetOwnerNode(made[at]);
  }
  return tree;
}

void SetupReport(tFSColFactory* Root, tFSCol* Report) {
  Root->SetCommonCode(Report->CommonCode);
  Root->SetPageSize(Report->PageSize);
  Root->SetwFlags(ReportWordToSet(Report->Flags));
  Root->SetpTree(BuildTree(Root, Report->Nodes()));
  Root->SetpParam(factory::CreateFactoryByObject(Report->Nodes()->ParamRec(), Root, "Rec"));
  if (Report->Count() == 0) return;
  auto* lines = Add<TReqComponentList>(Root, "Lines");
  Root->SetLines(lines);
  std::vector<std::pair<tRFPartValueFactory*, tRFPartValue*>> parts;
  for (int i = 0; i < Report->Count(); ++i) {
    tFFStr* line = Report->Line(i);
    auto* lf = Add<tFFStrFactory>(lines, ItemName(i));
    lf->SetStrKind(line->Kind);
    lf->SetStrFlags(line->Flags);
    for (int k = 0; k < line->Count(); ++k) {
      TComponent* f = factory::CreateFactoryByObject(line->Field(k), lf, ItemName(k));
      if (auto* pv = As<tRFPartValueFactory>(f))
        parts.emplace_back(pv, static_cast<tRFPartValue*>(line->Field(k)));
    }
  }
  // Part values: the factory at the source's line and position.
  for (auto& [f, field] : parts) {
    if (field->SrcField == nullptr) continue;
    const int l = Report->LineOf(field->SrcField);
    if (l < 0) continue;
    tFFStr* line = Report->Line(l);
    for (int k = 0; k < line->Count(); ++k) {
      if (line->Field(k) == field->SrcField)
        f->SetSrcField(ChildrenOf<tARFieldFactory>(lines->Components(l))[k]);
    }
  }
}

tFSCol* BuildReport(TCustomConnection* Connection, tFSColFactory* Root, bool RaiseOnError) {
  Root->ClearErrorMessages();
  if (Root->pTree() == nullptr || Root->pParam() == nullptr) {
    throw ELog(EError(_SReportWithoutTree), 1);
  }
  Owned<tFSCol> report = MakeOwned<tFSCol>();
  report->Flags = static_cast<uint16_t>(SetToWord(Root->wFlags(), kReportFlagBits));
  report->CommonCode = Root->CommonCode();
  report->PageSize = Root->PageSize();
  BuildNodes(Connection, Root, report.get());
  BuildLines(Root, report.get());
  tFDCollection* nodes = report->Nodes();
  TObject* schema = GetIConnection(Connection)->GetDBSchemaSpecObject();
  nodes->ReCreateParamRec(schema);
  for (int i = 0; i < nodes->Count(); ++i) {
    tFDItem* node = nodes->Item(i);
    if (node->Request == nullptr) continue;
    InstallChiefNodesParamsSupport(node, node->Request);
    ReSetRequest(node->Request);
    ValidateRequest(node->Request);
  }
  if (RaiseOnError && !Root->ErrorList().empty()) {
    const std::string& first = Root->ErrorList().front();
    throw ELog(EError(first.substr(0, first.find("\r\n"))), 1);
  }
  return report.release();
}

// ---- the factory request

namespace {

void AnswerFactory(void*, TComEvent& event) {
  auto* data = static_cast<factory::TEvent_CreateFactoryByObject*>(event.Data);
  if (data->Result != nullptr || data->Obj == nullptr) return;
  if (SameText(data->Obj->ClassName(), "tFsCol")) {
    data->Result = PlaceFactory(new tFSColFactory(), data->Owner, [&](tFSColFactory* f) {
      SetupReport(f, static_cast<tFSCol*>(data->Obj));
    });
  } else if (auto* field = dynamic_cast<tARField*>(data->Obj)) {
    data->Result = NewFieldFactory(field, data->Owner);
  }
  if (data->Result != nullptr) event.Handled = true;
}

}  // namespace

void InstallReportFactoryAnswer() {
  RegisterReportFactoryClasses();
  InstallAppEventHandler(factory::kEvCreateFactoryByObject, ProcToEventHandler(&AnswerFactory));
}

void UninstallReportFactoryAnswer() {
  RemoveAppEventHandler(factory::kEvCreateFactoryByObject, ProcToEventHandler(&AnswerFactory));
}
