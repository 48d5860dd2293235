/*
 * Turns a request tree into named components that can be streamed: table and field numbers become
 * names, and nested nodes become child components. Work enters through AnswerFactory, which tries
 * the makers in turn; the one that fits creates a factory, puts it under its owner and has SetNode
 * fill it. SetNode calls its base class first, then requests factories for the nested objects
 * through factory::CreateFactoryByObject, so the descent runs back through the same event.
 * RegisterRequestFactoryClasses has to run on a thread before trees are converted there. The
 * published property blocks name what a stream can set.
 */
#include "uiframework/requests/req_factories.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "descriptions/components/factory.h"
#include "platform/classes/filer.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/requests/dataset_limit_factories.h"
#include "uiframework/requests/limit_factories.h"
#include "uiframework/requests/record_factories.h"
#include "uiframework/requests/user_req_factories.h"

// A name's place in the list is its bit number, so rqfReserved6 must stay although no flag uses
// it: without it rqfVer20 would move from bit 7 (0x80) to bit 6 (0x40).
const TTypeInfo kReqFlagsType{tkSet,
                              "tReqFlags",
                              // Bit positions as the request nodes keep them (rqfVer20 is bit 7).
                              {"rqfGroup", "rqfWithLink", "rqfWithSubName", "rqfInvalid",
                               "rqfInstalled", "rqfUser", "rqfReserved6", "rqfVer20"},
                              nullptr};
// Four reserved names fill bits 0 to 3 so that lfHigh lands on 0x10. lfAbsent is bit 8 (0x100), so
// this set does not fit in one byte.
const TTypeInfo kReqLimitFlagsType{tkSet,
                                   "tReqLimitFlags",
                                   // Bit positions as the limits keep them (lfHigh is bit 4).
                                   {"lfReserved0", "lfReserved1", "lfReserved2", "lfReserved3",
                                    "lfHigh", "lfError", "lfVirtual", "lfOnCall", "lfAbsent"},
                                   nullptr};

// Both spellings of the names that older streams wrote with a small "t".
const TObjectXMLClasses kRequestTextClasses = {"tRootReqFactory",
                                               "tLimitReqFactory",
                                               "tLogicReqFactory",
                                               "tReqLimitFactory",
                                               "TRequestFactory",
                                               "tSComponent",
                                               "tTransfInfo",
                                               "tFieldInfo",
                                               "TOraReqOptions",
                                               "tRsItemFactory",
                                               "TAbstractLimitFactory",
                                               "tLimitFactory_1v",
                                               "taParamLimitFactory_1v",
                                               "tParamLimitFactory_1v",
                                               "tGParamLimitFactory_1v",
                                               "tRelLimitFactory_1v",
                                               "TLimitByReqFactory_1v",
                                               "TLimitFactory",
                                               "TaParamLimitFactory",
                                               "TParamLimitFactory",
                                               "TGParamLimitFactory",
                                               "TRelLimitFactory",
                                               "TLimitByReqFactory",
                                               "tLimitFactory",
                                               "taParamLimitFactory",
                                               "tParamLimitFactory",
                                               "tGParamLimitFactory",
                                               "tRelLimitFactory",
                                               "tLimitByReqFactory",
                                               "tADataSetLimitFactory",
                                               "tDataSetValueLimitFactory_1v",
                                               "tDataSetLimitFactory_1v",
                                               "TDataSetValueLimitFactory",
                                               "TDataSetLimitFactory",
                                               "tDataSetValueLimitFactory",
                                               "tDataSetLimitFactory",
                                               "TRecordFactory",
                                               "TMemRecordFactory",
                                               "TRecordField_1v",
                                               "TRecordField",
                                               "tRecordField",
                                               "TRecordField_common",
                                               "tDOWReqFactory",
                                               "tDOWLimitInfo",
                                               "TGrProjReqFactory",
                                               "tStringItem",
                                               "TDopReqFactory",
                                               "tCmpFieldsReqFactory",
                                               "tDiffInfo",
                                               "tDiffParam",
                                               "tTechInfoRequest"};

// Components are passed on in the order in which they were inserted, so the order of the
// InsertComponent calls in the SetNode methods is also the order in the stream.
void TReqOwnerComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);
  for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
}

// Looks at direct children only and compares names exactly, case included; the first match wins.
TComponent* TReqOwnerComponent::Child(const std::string& Name) const {
  for (int i = 0; i < ComponentCount(); ++i) {
    if (Components(i)->Name() == Name) return Components(i);
  }
  return nullptr;
}

// The class info is written out by hand because the stream name, tSComponent, differs from the C++
// name. The local static is built once and serves later calls.
TClass TReqComponentList::StaticClass() {
  static const TClassInfo info{"tSComponent", TReqOwnerComponent::StaticClass(),
                               rtl_detail::FactoryFor<TReqComponentList>()};
  return &info;
}

namespace {

constexpr uint8_t kReqFlagBits =
    rqfGroup | rqfWithLink | rqfWithSubName | rqfInvalid | rqfInstalled | rqfUser | rqfVer20;

TSubSchema* TableOf(TObject* table) { return mdbapi::DescrOf(table); }

// Names the item that is about to be inserted, hence the + 1: an empty list gives "Item1". Code
// that inserts first and names afterwards uses the bare ComponentCount, so both ways count from 1.
std::string ItemName(TComponent* list) {
  return "Item" + std::to_string(list->ComponentCount() + 1);
}

// The owner takes the list before it is filled, so a raise later on leaves nothing to free here.
TReqComponentList* NewList(TComponent* owner, const std::string& name) {
  auto* list = new TReqComponentList();
  owner->InsertComponent(list);
  list->SetName(name);
  return list;
}

// Goes by the node's own class name, not by inheritance: a descendant with another name gets
// nullptr and is left to the next maker. A new node class therefore needs its own row here or its
// own maker.
TRequestFactory* NewFactoryOf(TObject* obj) {
  const std::string name = obj->ClassName();
  if (SameText(name, "tRequest")) return new TRequestFactory();
  if (SameText(name, "tLogicReq")) return new tLogicReqFactory();
  if (SameText(name, "tReqLimit")) return new tReqLimitFactory();
  if (SameText(name, "tLimitReq")) return new tLimitReqFactory();
  if (SameText(name, "tRootReq")) return new tRootReqFactory();
  return nullptr;
}

// An object that is not a request node fails the cast and gives nullptr, which tells AnswerFactory
// to go on. SetNode is virtual, so the filling done is that of the class NewFactoryOf chose.
TComponent* NewRequestFactory(TObject* Obj, TComponent* Owner) {
  auto* node = dynamic_cast<tRequest*>(Obj);
  TRequestFactory* made = node != nullptr ? NewFactoryOf(node) : nullptr;
  if (made == nullptr) return nullptr;
  return PlaceFactory(made, Owner, [&](TRequestFactory* f) { f->SetNode(node); });
}

// The one answer of this library to the factory request: nodes, user
// requests, limits and records.
void AnswerFactory(void*, TComEvent& event) {
  auto* data = static_cast<factory::TEvent_CreateFactoryByObject*>(event.Data);
  // An earlier handler has already answered; its result is kept.
  if (data->Result != nullptr) return;
  // The first maker with a result ends the search. When none fits, Handled stays as it was, so
  // that another handler can still answer for the object.
  for (auto make : {&NewRequestFactory, &NewUserReqFactory, &NewLimitFactory,
                    &NewDataSetLimitFactory, &NewRecordFactory}) {
    data->Result = make(data->Obj, data->Owner);
    if (data->Result != nullptr) {
      event.Handled = true;
      return;
    }
  }
}

}  // namespace

// The bits are not moved, only checked, because the published set uses the node's own positions.
// 0x81 passes unchanged; 0x41 leaves 0x40 after the mask and raises with the number 64.
uint8_t ReqFlagsToSet(uint8_t flags) {
  if ((flags & ~kReqFlagBits) != 0) {
    throw ELog(EError(Format(_SUnknownReqFlags, flags & ~kReqFlagBits)), 1);
  }
  return flags;
}

TComponent* GetTransferList(TComponent* Owner, const tTransferInfo* Path, const std::string& Name) {
  if (Path == nullptr || Path->Count() == 0) return nullptr;
  // The list gets its owner only after the last step is in. If a name lookup raises halfway, Owned
  // frees the list and Owner is left as it was.
  Owned<TReqComponentList> list(new TReqComponentList());
  list->SetName(Name);
  for (const tTransferEntry& step : Path->Items) {
    auto* info = new tTransfInfo();
    list->InsertComponent(info);
    // Named after insertion, so the count already includes this step. A step without table takes a
    // number too, which keeps the later steps in their places.
    info->SetName("Item" + std::to_string(list->ComponentCount()));
    if (step.Table == nullptr) continue;  // a step whose table is gone stays unnamed
    TSubSchema* table = TableOf(step.Table);
    info->SetTable(mdbapi::GetName(step.Table));
    // A negative number leaves the name empty. Unlike the condition's fields further down, 0 is
    // still looked up here.
    if (step.SrcField >= 0) info->SetSrcField(FieldNameEx(table, step.SrcField));
    if (step.DstField >= 0) info->SetDstField(FieldNameEx(table, step.DstField));
  }
  if (Owner != nullptr) Owner->InsertComponent(list.get());
  return list.release();
}

void TRequestFactory::SetNode(tRequest* Node) {
  // The node's flags word carries two values: 0x0381 gives the flags 0x81 and the access level 3.
  // The flags are checked first, so an unknown bit raises before anything is copied.
  flags_ = ReqFlagsToSet(static_cast<uint8_t>(Node->Flags() & 0xFF));
  accessLevel_ = static_cast<uint8_t>(Node->Flags() >> 8);
  weight_ = Node->Weight();
  // The result can be dropped because the list already belongs to this factory, under the name by
  // which it is found. A node without path steps gets no child.
  GetTransferList(this, Node->TransInfo(), "TransferList");
}

void tLogicReqFactory::SetNode(tRequest* Node) {
  TRequestFactory::SetNode(Node);
  // The cast is unchecked, so the factory's class has to be chosen by the class of the node, as
  // NewFactoryOf does.
  auto* logic = static_cast<tLogicReq*>(Node);
  oper_ = logic->lOper();
  compl_ = logic->Compl();
  // The option is kept in a child of its own, and a node that does not use it gets no such child.
  if (logic->UseUnion()) {
    auto* ora = new TOraReqOptions();
    InsertComponent(ora);
    ora->SetName("OraComponent");
    ora->SetUseUnion(true);
  }
  // Made even for a group without members, so ReqList is present after each fill.
  TReqComponentList* list = NewList(this, "ReqList");
  // ItemName is worked out before the member's factory enters the list, which is why it counts one
  // ahead.
  for (tRequest* member : logic->Items())
    factory::CreateFactoryByObject(member, list, ItemName(list));
}

namespace {

// The factory of a result-set item under Owner, with the factories of the
// items joined under it in the child "RSItems".
tRsItemFactory* NewRsItemFactory(TComponent* Owner, const std::string& Name,
                                 const tRSCollection* List, tRSItem* Item) {
  auto* f = new tRsItemFactory();
  Owner->InsertComponent(f);
  f->SetName(Name);
  // This link lets FindByItem lead from a joined item back to its factory when a condition names a
  // field of that item.
  f->SetItem(Item);
  f->SetNodeName(Item->Title());
  // The list is owned as the child "Path", and the property only refers to it. Without steps the
  // reference is nil.
  f->SetPath(GetTransferList(f, Item->Path(), "Path"));
  factory::CreateFactoryByObject(Item->Request(), f, "ReqFactory");
  TReqComponentList* children = nullptr;
  // The collection is flat and the tree lies in the Parent links, so each level scans the whole
  // list for its own children. With B under A and C under B, A gets B as Item1 of its RSItems, and
  // B gets C as Item1 of its own. The descent ends because it starts at an item without parent and
  // each item has one parent.
  for (int i = 0; i < List->Count(); ++i) {
    tRSItem* child = List->Item(i);
    if (child->Parent() != Item) continue;
    // Made with the first child, so an item with nothing joined under it has no RSItems.
    if (children == nullptr) children = NewList(f, "RSItems");
    NewRsItemFactory(children, ItemName(children), List, child);
  }
  return f;
}

// The result-set list of a limit set, when it holds an item.
const tRSCollection* RSListOf(tRequest* Node) {
  // Node may be nil, as for a condition without ReqLimit: the cast then gives nil and so does the
  // function. An empty list also counts as no join, so callers need not check the count.
  auto* set = dynamic_cast<tSupLogicReq*>(Node);
  auto* list = set != nullptr ? dynamic_cast<tRSCollection*>(set->RSList()) : nullptr;
  return list != nullptr && list->Count() > 0 ? list : nullptr;
}

}  // namespace

tRsItemFactory* tRsItemFactory::FindByItem(const tRSItem* Target) {
  // Without this check a nil Target would match the first factory that remembers no item.
  if (Target == nullptr) return nullptr;
  // Only addresses are compared; the item itself is not opened.
  if (item_ == Target) return this;
  if (auto* children = As<TReqOwnerComponent>(Child("RSItems"))) {
    for (int i = 0; i < children->ComponentCount(); ++i) {
      auto* child = As<tRsItemFactory>(children->Components(i));
      if (tRsItemFactory* found = child != nullptr ? child->FindByItem(Target) : nullptr)
        return found;
    }
  }
  return nullptr;
}

void tReqLimitFactory::SetNode(tRequest* Node) {
  tLogicReqFactory::SetNode(Node);
  TObject* table = Node->GetTable();
  // A limit set without table is stored with an empty table name.
  table_ = table != nullptr ? mdbapi::GetName(table) : std::string();
  const tRSCollection* list = RSListOf(Node);
  if (list == nullptr) return;
  // The first item without parent becomes the root, and the items joined below it follow by
  // recursion. The name "RsItem" is the one tLimitReqFactory::SetNode looks up to resolve joined
  // fields.
  for (int i = 0; i < list->Count(); ++i) {
    if (list->Item(i)->Parent() == nullptr) {
      NewRsItemFactory(this, "RsItem", list, list->Item(i));
      return;
    }
  }
}

void tRootReqFactory::SetNode(tRequest* Node) {
  tReqLimitFactory::SetNode(Node);
  // The parameter record is answered by the same event as the nodes, but by another maker, since
  // it is not a request node.
  factory::CreateFactoryByObject(static_cast<tRootReq*>(Node)->ParamRec(), this, "ParamsRec");
}

void tLimitReqFactory::SetNode(tRequest* Node) {
  TRequestFactory::SetNode(Node);
  auto* limit = static_cast<tLimitReq*>(Node);
  // ReqLimit has to come before the field names: the lookup below finds the factories of the
  // joined tables inside this child.
  factory::CreateFactoryByObject(limit->ReqLimit(), this, "ReqLimit");
  factory::CreateFactoryByObject(limit->LoLimit(), this, "LoLimit");
  factory::CreateFactoryByObject(limit->HiLimit(), this, "HiLimit");
  limitOp_ = limit->LimitOp();
  func_ = limit->GroupFunc();
  TObject* owner = limit->GetTable();
  if (owner == nullptr) return;  // no table: no field can be named
  TSubSchema* table = TableOf(owner);
  // The condition's own field is numbered in its own table even when the value set is a join, so
  // it does not go through the lookup below.
  if (limit->FieldNo() > 0) fldName_ = FieldNameEx(table, limit->FieldNo());
  // Over a join of the limit set, the function's field and the field list
  // are numbered across the joined tables: each names its field in its
  // item's table and refers to that item's factory.
  const tRSCollection* join = RSListOf(limit->ReqLimit());
  // Stays nil when there is no ReqLimit child or it holds no join; the fields are then named
  // without a reference to an item.
  auto* rsRoot = As<tRsItemFactory>(Child("ReqLimit") != nullptr
                                        ? As<TReqOwnerComponent>(Child("ReqLimit"))->Child("RsItem")
                                        : nullptr);
  // Gives the name of field n and sets item to the factory of its joined table, or to nil when the
  // field belongs to the node's table or cannot be placed.
  auto name = [&](int16_t n, tRsItemFactory*& item) -> std::string {
    item = nullptr;
    if (join == nullptr) return FieldNameEx(table, n);
    // The table number counts from 1 and the collection from 0. A field of the second joined table
    // gives 2, so Item(1) is taken, and JFieldNo turns n into the number inside that table.
    const int at = JTableNo(join, n);
    if (at < 1) return {};
    tRSItem* joined = join->Item(at - 1);
    TObject* descr = joined->GetTableDescr();
    if (descr == nullptr) return {};
    if (rsRoot != nullptr) item = rsRoot->FindByItem(joined);
    return FieldNameEx(TableOf(descr), static_cast<int16_t>(JFieldNo(join, n)));
  };
  if (limit->GroupField() > 0) {
    tRsItemFactory* item = nullptr;
    funcFieldName_ = name(limit->GroupField(), item);
    SetFuncFieldRsItem(item);
  }
  const tFieldList* fields = limit->FieldList();
  if (fields == nullptr || fields->Count() == 0) return;
  TReqComponentList* list = NewList(this, "FieldsList");
  for (int16_t field : fields->Fields) {
    auto* info = new tFieldInfo();
    list->InsertComponent(info);
    info->SetName("Item" + std::to_string(list->ComponentCount()));
    // A number that names no field still leaves an empty item, so the positions in the list match
    // those in the condition.
    if (field <= 0) continue;
    tRsItemFactory* item = nullptr;
    info->SetFldName(name(field, item));
    info->SetRsItem(item);
  }
}

// SetPath asked the list for a free notification; this is where it arrives. Without it path_ would
// point at a freed component.
void tRsItemFactory::Notification(TComponent* AComponent, TOperation Operation) {
  TReqOwnerComponent::Notification(AComponent, Operation);
  ForgetRemoved(path_, AComponent, Operation);
}

// The joined item sits inside the ReqLimit child and can be freed while this factory lives on, so
// the reference is dropped here.
void tLimitReqFactory::Notification(TComponent* AComponent, TOperation Operation) {
  TRequestFactory::Notification(AComponent, Operation);
  ForgetRemoved(funcItem_, AComponent, Operation);
}

// The item referred to lies in another branch, under ReqLimit, so either of the two may be freed
// first.
void tFieldInfo::Notification(TComponent* AComponent, TOperation Operation) {
  TReqOwnerComponent::Notification(AComponent, Operation);
  ForgetRemoved(item_, AComponent, Operation);
}

KALO_PUBLISHED(TRequestFactory) {
  // Declared with its type info because the accessors deal in a plain uint16_t, which says nothing
  // about the names of the set's members.
  p.OrdProperty(
      "wFlags", &kReqFlagsType,
      [](const TObject* o) { return int64_t{static_cast<const TRequestFactory*>(o)->wFlags()}; },
      [](TObject* o, int64_t v) { static_cast<TRequestFactory*>(o)->SetwFlags(uint16_t(v)); });
  // The property names, this spelling included, are what the texts contain; a renamed property
  // would no longer match them.
  p.Property("wWeigth", &TRequestFactory::wWeigth, &TRequestFactory::SetwWeigth).Default(0);
  p.Property("AccessLevel", &TRequestFactory::AccessLevel, &TRequestFactory::SetAccessLevel)
      .Default(0);
}
KALO_PUBLISHED(tLogicReqFactory) {
  p.Property("Compl", &tLogicReqFactory::Compl, &tLogicReqFactory::SetCompl).Default(0);
  // The default equals the initial value of the member. Keep the two the same, or a value left out
  // of a stream would read back as a different one.
  p.Property("lOper", &tLogicReqFactory::lOper, &tLogicReqFactory::SetlOper).Default(opAnd);
}
KALO_PUBLISHED(tReqLimitFactory) {
  p.Property("Table", &tReqLimitFactory::Table, &tReqLimitFactory::SetTable);
  p.Property("DataBase", &tReqLimitFactory::DataBase, &tReqLimitFactory::SetDataBase);
}
KALO_PUBLISHED(tLimitReqFactory) {
  p.Property("FldName", &tLimitReqFactory::FldName, &tLimitReqFactory::SetFldName);
  p.Property("LimitOp", &tLimitReqFactory::LimitOp, &tLimitReqFactory::SetLimitOp);
  p.Property("Func", &tLimitReqFactory::Func, &tLimitReqFactory::SetFunc).Default(fFunNone);
  p.Property("FuncFieldName", &tLimitReqFactory::FuncFieldName,
             &tLimitReqFactory::SetFuncFieldName);
  p.Property("FuncFieldRsItem", &tLimitReqFactory::FuncFieldRsItem,
             &tLimitReqFactory::SetFuncFieldRsItem);
}
KALO_PUBLISHED(tRsItemFactory) {
  p.Property("NodeName", &tRsItemFactory::NodeName, &tRsItemFactory::SetNodeName);
  p.Property("Path", &tRsItemFactory::Path, &tRsItemFactory::SetPath);
}
KALO_PUBLISHED(TOraReqOptions) {
  p.Property("UseUnion", &TOraReqOptions::UseUnion, &TOraReqOptions::SetUseUnion);
}
KALO_PUBLISHED(tFieldInfo) {
  p.Property("FldName", &tFieldInfo::FldName, &tFieldInfo::SetFldName);
  p.Property("RsItem", &tFieldInfo::RsItem, &tFieldInfo::SetRsItem);
}
KALO_PUBLISHED(tTransfInfo) {
  p.Property("Table", &tTransfInfo::Table, &tTransfInfo::SetTable);
  p.Property("SrcField", &tTransfInfo::SrcField, &tTransfInfo::SetSrcField);
  p.Property("DstField", &tTransfInfo::DstField, &tTransfInfo::SetDstField);
}

void RegisterRequestFactoryClasses() {
  // The initializer of a local static runs once for the process, even when several threads arrive
  // together; if it raises, the next call tries again.
  static const bool registered = [] {
    std::vector<TClass> classes = {
        TReqComponentList::StaticClass(), TRequestFactory::StaticClass(),
        tRootReqFactory::StaticClass(),   tLimitReqFactory::StaticClass(),
        tLogicReqFactory::StaticClass(),  tReqLimitFactory::StaticClass(),
        TOraReqOptions::StaticClass(),    tFieldInfo::StaticClass(),
        tRsItemFactory::StaticClass(),    tTransfInfo::StaticClass()};
    for (const auto& more : {LimitFactoryClasses(), DataSetLimitFactoryClasses(),
                             RecordFactoryClasses(), UserReqFactoryClasses()}) {
      classes.insert(classes.end(), more.begin(), more.end());
    }
    for (TClass c : classes) RegisterClass(c);
    return true;
  }();
  (void)registered;
  // The handler is installed for each thread separately, so this flag is per thread while the
  // class registration above is shared.
  thread_local bool installed = false;
  if (installed) return;
  // Set before the installation, so a nested call on this thread returns at once.
  installed = true;
  InstallAppEventHandler(factory::kEvCreateFactoryByObject, ProcToEventHandler(&AnswerFactory));
}
