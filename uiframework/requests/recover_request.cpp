#include "uiframework/requests/recover_request.h"

#include <algorithm>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/codes.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_conv.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_value_refused.h"
#include "uiframework/requests/limit_factories.h"
#include "uiframework/requests/record_factories.h"
#include "uiframework/requests/user_req_factories.h"

namespace {

constexpr char kFullTextField[] = "Текст";

struct Context {
  TCustomConnection* connection = nullptr;
  TObject* schema = nullptr;
  std::vector<std::string> notices;
  // The first text value that the engine's code page cannot hold.
  std::string refusal;
  // Set: the texts go there instead (a sub-request of a bigger tree).
  TReqReportProc report;
};

// The node's flags with the stored ones (never rqfInvalid: the set-up
// decides that) and the stored access level in the high byte.
uint16_t StoredFlags(tRequest* node, TRequestFactory* f) {
  return static_cast<uint16_t>(((node->Flags() | (f->wFlags() & ~rqfInvalid)) & 0xFF) |
                               (f->AccessLevel() << 8));
}

// The stored flags and weight onto a node.
void RestoreStored(tRequest* node, TRequestFactory* f) {
  node->SetFlags(StoredFlags(node, f));
  node->SetWeight(f->wWeigth());
}

// Each text once: a table gone is met by the path and by the field after it.
void Notice(Context& ctx, std::string text) {
  if (ctx.report) {
    ctx.report(text);
    return;
  }
  if (std::find(ctx.notices.begin(), ctx.notices.end(), text) == ctx.notices.end()) {
    ctx.notices.push_back(std::move(text));
  }
}

void CollectNotice(void* data, TComEvent& event) {
  Notice(*static_cast<Context*>(data), static_cast<tEvent_NotifyInvalid*>(event.Data)->Text);
}

// The stored path of `owner` (its TransferList); `last` becomes its last
// table's name.
PTransferInfo RecoverPath(Context& ctx, TReqOwnerComponent* owner, std::string& last) {
  return BuildDbTransferInfo(
      ctx.schema, owner->Child("TransferList"), [&](const std::string& text) { Notice(ctx, text); },
      &last);
}

bool IsTextType(DataType type) {
  return type == indASCII || type == indStr || type == indChar || type == indMemo;
}

// A value that does not convert to its type is a notice; a stored form
// that cannot be right (limit_factories.h) fails the recovery. A text
// that the engine's code page cannot hold is no fault of the schema: it is
// named in a refusal of its own.
tLimit* RecoverLimit(Context& ctx, TComponent* f, bool high) {
  tLimit* limit = nullptr;
  auto* factory = As<TAbstractLimitFactory>(f);
  try {
    limit = GetLimitByFactory(factory, ctx.connection);
  } catch (EConvertError& e) {
    if (factory != nullptr && IsTextType(factory->fType())) {
      std::string text =
          Format(_SReqValueNotInCodePage, VarToStr(factory->Data()).c_str(), e.Message().c_str());
      if (ctx.refusal.empty()) ctx.refusal = text;
      Notice(ctx, std::move(text));
      return nullptr;
    }
    Notice(ctx, Format(_SReqValueNotSupported, f->Name().c_str()));
  } catch (EVariantError&) {
    Notice(ctx, Format(_SReqValueNotSupported, f->Name().c_str()));
  }
  if (limit != nullptr && high) limit->SetFlag(lfHigh, true);
  return limit;
}

int16_t FieldNumber(Context& ctx, tLimitReqFactory* f, const std::string& tableName,
                    bool hasFieldsList) {
  RequestType op = f->LimitOp();
  const std::string& name = f->FldName();
  if (name.empty()) {
    bool rangeOps =
        (op >= slBetween && op <= slNotInList) || (op >= slEntryInList && op <= slFullTextSearch);
    return rangeOps && !hasFieldsList ? 0 : -1;
  }
  TSubSchema* table = mdbapi::GetTableDescr(ctx.schema, tableName);
  if (table == nullptr) {
    Notice(ctx, Format(_SReqTableNotFound, tableName.c_str()));
    return -1;
  }
  if (name == kFullTextField) return static_cast<int16_t>(mdbapi::FieldCount(table) + 1);
  int n = mdbapi::FieldNum(table, name);
  if (n <= 0) {
    Notice(ctx, Format(_SReqFieldNotFound, name.c_str(), tableName.c_str()));
    return -1;
  }
  return static_cast<int16_t>(n);
}

// The field that a condition's function takes, numbered in table
// `tableName`; 0 without a name, -1 (with a notice) when the table lacks it.
int16_t FunctionField(Context& ctx, tLimitReqFactory* f, const std::string& tableName) {
  const std::string& name = f->FuncFieldName();
  if (name.empty()) return 0;
  TSubSchema* table = mdbapi::GetTableDescr(ctx.schema, tableName);
  int n = table != nullptr ? mdbapi::FieldNum(table, name) : -1;
  if (n <= 0) {
    Notice(ctx, Format(_SReqFieldNotFound, name.c_str(), tableName.c_str()));
    return -1;
  }
  return static_cast<int16_t>(n);
}

// A field that a stored reference places in a joined table: its number in
// the item's table plus the fields of the items before it; `number` as it
// is without a reference or a join. -1 (with a notice) for a name the
// item's table lacks.
int16_t JoinedNumber(Context& ctx, const tRSCollection* join, tRsItemFactory* ref,
                     const std::string& name, int16_t number) {
  if (join == nullptr || ref == nullptr || ref->Item() == nullptr || name.empty()) return number;
  tRSItem* item = ref->Item();
  int at = -1;
  for (int i = 0; i < join->Count(); ++i) {
    if (join->Item(i) == item) at = i + 1;
  }
  // A reference outside this join (its item may be gone) is not followed.
  if (at < 1) return number;
  TObject* table = item->GetTableDescr();
  if (table == nullptr) return number;
  const int n = mdbapi::FieldNum(table, name);
  if (n <= 0) {
    Notice(ctx, Format(_SReqFieldNotFound, name.c_str(), mdbapi::GetName(table).c_str()));
    return -1;
  }
  return static_cast<int16_t>(JListFieldNo(join, at, n));
}

// The group of fields of a condition (FieldsList), numbered in table
// `tableName`; nil without one. A missing name gives a notice and the
// number -1, which leaves the node invalid.
PFieldList RecoverFieldsList(Context& ctx, tLimitReqFactory* f, const std::string& tableName,
                             const tRSCollection* join) {
  auto* list = As<TReqOwnerComponent>(f->Child("FieldsList"));
  if (list == nullptr) return nullptr;
  std::vector<tFieldInfo*> infos;
  for (int i = 0; i < list->ComponentCount(); ++i) {
    if (auto* info = As<tFieldInfo>(list->Components(i))) infos.push_back(info);
  }
  TSubSchema* table = mdbapi::GetTableDescr(ctx.schema, tableName);
  if (table == nullptr) {
    Notice(ctx, Format(_SReqTableNotFound, tableName.c_str()));
    return nullptr;
  }
  PFieldList fields = NewFieldList(table, static_cast<uint16_t>(infos.size()));
  for (size_t i = 0; i < infos.size(); ++i) {
    if (join != nullptr && infos[i]->RsItem() != nullptr) {
      fields->Fields[i] = JoinedNumber(ctx, join, infos[i]->RsItem(), infos[i]->FldName(), -1);
      continue;
    }
    int n = mdbapi::FieldNum(table, infos[i]->FldName());
    if (n <= 0) {
      Notice(ctx, Format(_SReqFieldNotFound, infos[i]->FldName().c_str(), tableName.c_str()));
      n = -1;
    }
    fields->Fields[i] = static_cast<int16_t>(n);
  }
  return fields;
}

void RecoverChildren(Context& ctx, TReqOwnerComponent* owner, tLogicReq* parent,
                     const std::string& tableName, int depth);

// One stored result-set item and, depth first, the items joined under it,
// each added to the list right after it is built; the factory remembers
// its item.
void AddRsItem(Context& ctx, tRSCollection* list, tRsItemFactory* f, tRSItem* parent) {
  TComponent* stored = f->Path() != nullptr ? f->Path() : f->Child("Path");
  std::string last;
  PTransferInfo path = BuildDbTransferInfo(
      ctx.schema, stored, [&](const std::string& text) { Notice(ctx, text); }, &last);
  auto* item = new tRSItem(parent, path);
  list->Add(item);
  item->SetTitle(f->NodeName());
  f->SetItem(item);
  if (auto* own = As<tRootReqFactory>(f->Child("ReqFactory"))) {
    item->SetReq(RecoverRequest(own, ctx.connection, false));
    for (const std::string& text : own->MismatchList()) Notice(ctx, text);
  } else if (auto* other = As<TRequestFactory>(f->Child("ReqFactory"))) {
    item->SetReq(RecoverSubRequest(other, ctx.connection, item->GetTableDescr(),
                                   [&](const std::string& text) { Notice(ctx, text); }));
  }
  auto* children = As<TReqOwnerComponent>(f->Child("RSItems"));
  for (int i = 0; children != nullptr && i < children->ComponentCount(); ++i) {
    if (auto* child = As<tRsItemFactory>(children->Components(i)))
      AddRsItem(ctx, list, child, item);
  }
}

// The result-set list of a limit set over `table`: the stored root item in
// place of the default one, then the items under it. Nothing without a
// stored item.
void RecoverJoin(Context& ctx, tReqLimitFactory* set, tSupLogicReq* node, TObject* table) {
  auto* root = As<tRsItemFactory>(set->Child("RsItem"));
  if (root == nullptr || table == nullptr) return;
  Owned<tRSCollection> list(new tRSCollection(table, node));
  list->AtFree(0);
  AddRsItem(ctx, list.get(), root, nullptr);
  SetParamsToRSList(list.get());
  node->SetRSList(list.release());
}

// The value set of a condition (ReqLimit): a sub-request over the
// condition's table with its stored operation, holding the recovered
// ReqList; nil without one.
tReqLimit* RecoverReqLimit(Context& ctx, tLimitReqFactory* f, const std::string& tableName,
                           int depth) {
  auto* set = As<tReqLimitFactory>(f->Child("ReqLimit"));
  if (set == nullptr) return nullptr;
  tReqLimit* sub = NewReqLimit(nullptr, nullptr, ReqOpOf(set->Compl(), set->lOper()));
  RestoreStored(sub, set);
  try {
    TObject* own =
        mdbapi::GetTableDescr(ctx.schema, set->Table().empty() ? tableName : set->Table());
    RecoverJoin(ctx, set, sub, own);
    RecoverChildren(ctx, set, sub, tableName, depth);
  } catch (...) {
    FreeObject(sub);
    throw;
  }
  return sub;
}

tRequest* RecoverNode(Context& ctx, TRequestFactory* f, const std::string& tableName, int depth) {
  if (depth > kMaxRequestDepth) {
    Notice(ctx, Format(_SReqTooDeep, kMaxRequestDepth));
    return nullptr;
  }
  std::string last = tableName;
  PTransferInfo path = RecoverPath(ctx, f, last);
  if (auto* limit = As<tLimitReqFactory>(f)) {
    bool fieldsList = limit->Child("FieldsList") != nullptr;
    int16_t field = FieldNumber(ctx, limit, last, fieldsList);
    tLimit* lo = RecoverLimit(ctx, limit->Child("LoLimit"), false);
    tLimit* hi = nullptr;
    try {
      hi = RecoverLimit(ctx, limit->Child("HiLimit"), true);
    } catch (...) {
      FreeObject(lo);
      DisposeTransInfo(path);
      throw;
    }
    tRequest* node = NewRequest(nullptr, limit->LimitOp(), path, field, lo, hi);
    RestoreStored(node, limit);
    try {
      auto* condition = static_cast<tLimitReq*>(node);
      condition->SetReqLim(RecoverReqLimit(ctx, limit, last, depth + 1));
      // Over a join of the value set, fields are numbered across its tables.
      const tRSCollection* join =
          condition->ReqLimit() != nullptr
              ? dynamic_cast<tRSCollection*>(condition->ReqLimit()->RSList())
              : nullptr;
      if (limit->Func() != fFunNone) {
        condition->SetGroupFunc(limit->Func());
        condition->SetGroupField(
            limit->FuncFieldRsItem() != nullptr && join != nullptr
                ? JoinedNumber(ctx, join, limit->FuncFieldRsItem(), limit->FuncFieldName(), 0)
                : FunctionField(ctx, limit, last));
      }
      condition->SetFieldList(RecoverFieldsList(ctx, limit, last, join));
    } catch (...) {
      FreeObject(node);
      throw;
    }
    return node;
  }
  auto* logic = As<tLogicReqFactory>(f);
  if (logic == nullptr) {  // the bare node of a plain request factory
    auto* bare = new tRequest(0);
    bare->SetUpTransfer(path);
    RestoreStored(bare, f);
    return bare;
  }
  tLogicReq* node = NewLogicReq(nullptr, path, ReqOpOf(logic->Compl(), logic->lOper()));
  RestoreStored(node, f);
  auto* ora = As<TOraReqOptions>(f->Child("OraComponent"));
  node->SetUseUnion(ora != nullptr && ora->UseUnion());
  try {
    RecoverChildren(ctx, f, node, last, depth + 1);
  } catch (...) {
    FreeObject(node);
    throw;
  }
  return node;
}

// A user request joins its parent before its kind is set up, since the
// kind reads its table (and its root's parameters) through the tree. The
// kind's reports go to the root; a node whose root is not reachable yet
// (inside a value set) collects them itself.
void RecoverUserNode(Context& ctx, TUserReqFactory* f, tLogicReq* parent) {
  std::string last;
  PTransferInfo path = RecoverPath(ctx, f, last);
  tUserReq* node = f->CreateRequest();
  node->SetUpTransfer(path);
  RestoreStored(node, f);
  parent->InsertBefore(node, nullptr);
  const TComEventHandler collect = ProcToEventHandler(&ctx, &CollectNotice);
  InstallEventHandler(node, kEvNotifyInvalid, collect);
  try {
    f->SetupRequest(ctx.connection, node, [node](const std::string& text) {
      tRootReq* root = node->GetRoot();
      NotifyInvalid(root != nullptr ? static_cast<TObject*>(root) : node, text);
    });
  } catch (...) {
    RemoveEventHandler(node, kEvNotifyInvalid, collect);
    throw;
  }
  RemoveEventHandler(node, kEvNotifyInvalid, collect);
}

void RecoverChildren(Context& ctx, TReqOwnerComponent* owner, tLogicReq* parent,
                     const std::string& tableName, int depth) {
  auto* list = As<TReqOwnerComponent>(owner->Child("ReqList"));
  if (list == nullptr) return;
  for (int i = 0; i < list->ComponentCount(); ++i) {
    auto* f = As<TRequestFactory>(list->Components(i));
    if (f == nullptr) continue;
    if (auto* user = As<TUserReqFactory>(f)) {
      RecoverUserNode(ctx, user, parent);
      continue;
    }
    if (tRequest* node = RecoverNode(ctx, f, tableName, depth)) parent->InsertBefore(node, nullptr);
  }
}

}  // namespace

tRootReq* RecoverRequest(TRequestFactory* Root, TCustomConnection* Connection, bool Strict) {
  auto* rootFactory = As<tRootReqFactory>(Root);
  if (rootFactory == nullptr) throw EInvalidCast();
  Context ctx;
  ctx.connection = Connection;
  ctx.schema = GetIConnection(Connection)->GetDBSchemaSpecObject();
  tRootReq* root = nullptr;
  TSubSchema* table = mdbapi::GetTableDescr(ctx.schema, rootFactory->Table());
  if (table == nullptr) {
    Notice(ctx, Format(_SReqTableNotFound, rootFactory->Table().c_str()));
  } else {
    root = NewRootReq(table, ReqOpOf(rootFactory->Compl(), rootFactory->lOper()));
    RestoreStored(root, rootFactory);
    InstallEventHandler(root, kEvNotifyInvalid, ProcToEventHandler(&ctx, &CollectNotice));
    try {
      if (auto* params = As<TRecordFactory>(rootFactory->Child("ParamsRec"))) {
        tIARecord* record = params->RecoverRecord();
        if (record != nullptr) {
          try {
            mdbapi::ReCreateRec(table, record);
          } catch (...) {
            FreeObject(record);
            throw;
          }
        }
        root->SetParamRec(record);
      }
      RecoverJoin(ctx, rootFactory, root, table);
      RecoverChildren(ctx, rootFactory, root, rootFactory->Table(), 1);
      root->SetUp();
      RemoveEventHandler(root, kEvNotifyInvalid, ProcToEventHandler(&ctx, &CollectNotice));
    } catch (...) {
      FreeObject(root);
      throw;
    }
  }
  Root->SetMismatchList(ctx.notices);
  if (Strict && (!ctx.notices.empty() || root == nullptr || root->Invalid())) {
    FreeObject(root);
    if (!ctx.refusal.empty()) throw ERequestValueRefused(ctx.refusal);
    std::string text = _SReqNotMatchSchema;
    for (const std::string& notice : ctx.notices) text += "\r" + notice;
    throw ELog(EError(text), 1);
  }
  return root;
}

PTransferInfo BuildDbTransferInfo(TObject* Schema, TComponent* List, const TReqReportProc& Report,
                                  std::string* Last) {
  auto* list = As<TReqOwnerComponent>(List);
  if (list == nullptr) return nullptr;
  std::vector<tTransfInfo*> steps;
  for (int i = 0; i < list->ComponentCount(); ++i) {
    if (auto* step = As<tTransfInfo>(list->Components(i))) steps.push_back(step);
  }
  if (steps.empty()) return nullptr;
  // "Текст" is the text field; an empty name gives -1, a name the table
  // lacks -1 with a report.
  auto field = [&](TSubSchema* table, const std::string& name) -> int16_t {
    if (name.empty()) return -1;
    if (name == kFullTextField) return static_cast<int16_t>(mdbapi::FieldCount(table) + 1);
    const int n = mdbapi::FieldNum(table, name);
    if (n < 0) Report(Format(_SReqFieldNotFound, name.c_str(), mdbapi::GetName(table).c_str()));
    return static_cast<int16_t>(n < 0 ? -1 : n);
  };
  PTransferInfo path = NewTransInfo(static_cast<uint16_t>(steps.size()));
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string name = steps[i]->Table().substr(0, 255);
    TSubSchema* table = mdbapi::GetTableDescr(Schema, name);
    if (table == nullptr) {
      if (!name.empty()) Report(Format(_SReqTableNotFound, name.c_str()));
      continue;
    }
    path->Items[i] = tTransferEntry{table, field(table, steps[i]->SrcField()),
                                    field(table, steps[i]->DstField())};
  }
  if (Last != nullptr) *Last = steps.back()->Table();
  return path;
}

tRequest* RecoverSubRequest(TRequestFactory* Factory, TCustomConnection* Connection, TObject* Table,
                            const TReqReportProc& Report) {
  Context ctx;
  ctx.connection = Connection;
  ctx.schema = GetIConnection(Connection)->GetDBSchemaSpecObject();
  ctx.report = Report;
  auto* set = As<tReqLimitFactory>(Factory);
  if (set == nullptr) {
    return RecoverNode(ctx, Factory, Table != nullptr ? mdbapi::GetName(Table) : std::string(), 1);
  }
  // A value set keeps its own table: the one the sub-request is built over.
  TObject* own = Table;
  if (!set->Table().empty()) {
    own = mdbapi::GetTableDescr(ctx.schema, set->Table());
    if (own == nullptr) Notice(ctx, Format(_SReqTableNotFound, set->Table().c_str()));
  }
  tReqLimit* node = NewReqLimit(own, nullptr, ReqOpOf(set->Compl(), set->lOper()));
  RestoreStored(node, set);
  if (own == nullptr) return node;
  try {
    RecoverJoin(ctx, set, node, own);
    RecoverChildren(ctx, set, node, mdbapi::GetName(own), 2);
  } catch (...) {
    FreeObject(node);
    throw;
  }
  return node;
}
