// The group-match kind: its pair lists and their checks, set-up, text, the
// projection of its apply, and the building of such a request.
#include "dblayer/requests/grproj_req.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/requests/dop_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/sel_key_in.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_kind.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/tables/tab_select.h"
#include "dblayer/tables/table.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"

namespace {

constexpr const char* kAttrName = "GrProjReq";
constexpr const char* kCreateError = "Создание запроса на совпадение по группе полей: ";

// The single 0 fails the n < 1 test of PairFault, so a request whose fields were not chosen yet is
// reported at set-up. An empty list would pass ValidDataEx instead, and Match reads it as no
// condition.
void OneUnsetField(tSubFieldsList& list) { list.Fields.assign(1, 0); }

// The result is a raw PFieldList that the caller must give back with DisposeFieldList, on the
// error path too.
PFieldList ToFieldList(const tSubFieldsList& list) {
  PFieldList out = NewFieldList(list.Sub, static_cast<uint16_t>(list.Fields.size()));
  out->Fields = list.Fields;
  return out;
}

// A pair's fault, or "" when it is sound.
std::string PairFault(const tSubFieldsList& src, const tSubFieldsList& dst, size_t i) {
  // Both sides are checked before the types are compared, so the FieldType calls below get numbers
  // that exist in their tables.
  for (const tSubFieldsList* list : {&src, &dst}) {
    const int16_t n = list->Fields[i];
    // Covers 0 (unset), -1 (absent) and a number past the table's last field.
    if (n < 1 || n > mdbapi::FieldCount(list->Sub)) return "Не указано поле подсхемы " + list->Sub->GetSubSchemaName();
    // A field of 255 still passes; 256 is the first length refused.
    if (mdbapi::FieldLength(list->Sub, n) >= 256) {
      return Format("Поле %s подсхемы %s: длина поля превышает 255", mdbapi::FieldName(list->Sub, n).c_str(),
                    list->Sub->GetSubSchemaName().c_str());
    }
  }
  const int16_t s = src.Fields[i];
  const int16_t d = dst.Fields[i];
  // The comparison goes through BaseType, so two different data types may pair when they share a
  // base type.
  if (BaseType(mdbapi::FieldType(src.Sub, s)) != BaseType(mdbapi::FieldType(dst.Sub, d))) {
    return Format("Пара полей должна быть одинакового типа:  поле %s подсхемы %s и поле %s подсхемы %s",
                  mdbapi::FieldName(src.Sub, s).c_str(), src.Sub->GetSubSchemaName().c_str(),
                  mdbapi::FieldName(dst.Sub, d).c_str(), dst.Sub->GetSubSchemaName().c_str());
  }
  return "";
}

// The new handler is not stored here. Its constructor ties it to the request by events and an
// attribute, and the request's kEvBeforeFree closes it.
const tUserKind kGrProjKind{kGrProjKindId, "Совпадает по группе полей",
                            [](tUserReq* req) { new tGrProjRequest(req); }};

}  // namespace

tFieldPair FieldPair(const std::string& source, const std::string& target) { return tFieldPair{source, target}; }

// May shorten both lists when stopAtFirst is false. badIndex leaves -1 only in the stopAtFirst
// case, and message is left untouched when a table is null or nothing is wrong, so callers start
// it empty.
bool ValidDataEx(tSubFieldsList& src, tSubFieldsList& dst, int& badIndex, std::string& message, bool stopAtFirst) {
  badIndex = -1;
  if (src.Sub == nullptr || dst.Sub == nullptr) return false;
  if (src.Fields.size() != dst.Fields.size()) {
    // The lists stay as they are: emptied, they would match every record.
    message = Format("Указано разное количество полей в подсхемах: %d и %d", static_cast<int>(src.Fields.size()),
                     static_cast<int>(dst.Fields.size()));
    return false;
  }
  bool removed = false;
  // The index moves on only past a sound pair, because an erase brings the next pair to the same
  // place. With source {3, 0, 5} and target {1, 2, 4}, pair 1 is removed, 5 and 4 slide to index
  // 1, and the lists end as {3, 5} and {1, 4}.
  for (size_t i = 0; i < src.Fields.size();) {
    const std::string fault = PairFault(src, dst, i);
    if (fault.empty()) {
      ++i;
      continue;
    }
    message = fault;
    if (stopAtFirst) {
      badIndex = static_cast<int>(i);
      return false;
    }
    // The same index goes from both lists; erasing from one alone would pair the later fields with
    // wrong partners.
    src.Fields.erase(src.Fields.begin() + static_cast<std::ptrdiff_t>(i));
    dst.Fields.erase(dst.Fields.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  // False even though the pairs left are now sound, so the caller learns that the condition has
  // changed.
  return !removed;
}

tGrProjRequest::tGrProjRequest(tUserReq* req) : Req(req) {
  using H = tGrProjRequest;
  OneUnsetField(SrcList);
  OneUnsetField(DstList);
  req->AddAttr(kAttrName, 0, TAttrGetter::Bind<&H::AttrGet>(this), TAttrSetter::Bind<&H::AttrSet>(this));
  // Ties the handler's life to the node, which is why the code that creates one does not keep or
  // free it.
  InstallEventHandler(req, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(req, kEvUserReqVisParams, TComEventHandler::Bind<&H::hnd_Text>(this));
  InstallEventHandler(req, kEvUserReqInit, TComEventHandler::Bind<&H::hnd_Init>(this));
  InstallEventHandler(req, kEvUserReqCopy, TComEventHandler::Bind<&H::hnd_Copy>(this));
  InstallEventHandler(req, kEvUserReqApply, TComEventHandler::Bind<&H::hnd_Apply>(this));
  InstallEventHandler(req, kEvUserReqSetUp, TComEventHandler::Bind<&H::hnd_SetUp>(this));
  InstallEventHandler(req, kEvGetGrProjHandler, TComEventHandler::Bind<&H::hnd_Get>(this));
  Dop = new TDopReqHandler(req);
  Dop->EditPart = 5;
}

// The handler's address travels as an integer; CreateMutliFieldTransferReq casts it back. It is
// good only while the node lives.
Variant tGrProjRequest::AttrGet(int16_t /*index*/) { return Variant(static_cast<long long>(reinterpret_cast<intptr_t>(this))); }

void tGrProjRequest::AttrSet(int16_t /*index*/, const Variant& /*value*/) {
  throw ELog(EError(Format("Изменение свойства \"%s\" невозможно, т. к. оно запрещено для записи.", kAttrName)), 1);
}

// Field numbers have a meaning only within their table, so a new target voids them. The source
// list is reset as well to keep both lists equally long. With the same table the early return
// preserves the pairs and the additional request; null is accepted and leaves no target.
void tGrProjRequest::ChangeDstSub(TSubSchema* descr) {
  if (descr == DstList.Sub) return;
  DstList.Sub = descr;
  OneUnsetField(SrcList);
  OneUnsetField(DstList);
  Dop->SetpSub(descr);
}

// The source is the table the node stands over, and the target starts as the first table of the
// same schema. Without a table, a schema or a table in it, the target becomes null.
void tGrProjRequest::hnd_Init(TComEvent& /*event*/) {
  TObject* table = Req->GetTable();
  SrcList.Sub = table != nullptr ? mdbapi::DescrOf(table) : nullptr;
  TSchemaDef* schema = SrcList.Sub != nullptr ? SrcList.Sub->Schema() : nullptr;
  ChangeDstSub(schema != nullptr && schema->get_SubSchemaCount() > 0 ? schema->get_SubSchema(0) : nullptr);
}

// The constructor binds the new handler to the copied node, so the pointer is needed only to fill
// the lists. They are assigned directly, since ChangeDstSub would reset them to one unset field.
void tGrProjRequest::hnd_Copy(TComEvent& event) {
  auto* copy = *static_cast<tUserReq**>(event.Data);
  if (copy == nullptr) return;
  auto* other = new tGrProjRequest(copy);
  other->SrcList = SrcList;
  other->DstList = DstList;
}

void tGrProjRequest::hnd_Get(TComEvent& event) {
  *static_cast<tGrProjRequest**>(event.Data) = this;
  event.Handled = true;
}

// The node may have come to stand over another table since the pairs were chosen. The source
// fields are then carried over by name, and the pairs are checked afterwards against the table now
// in force.
void tGrProjRequest::hnd_SetUp(TComEvent& /*event*/) {
  TObject* table = Req->GetTable();
  TSubSchema* own = table != nullptr ? mdbapi::DescrOf(table) : nullptr;
  if (own != SrcList.Sub && own != nullptr) {
    for (int16_t& n : SrcList.Fields) {
      // The name is looked up in the old table and then sought in the new one, so SrcList.Sub must
      // not change before the loop ends. A number that was already unset or out of range becomes
      // -1, which the check below rejects.
      n = SrcList.Sub != nullptr && n >= 1 && n <= mdbapi::FieldCount(SrcList.Sub)
              ? static_cast<int16_t>(own->FindField(mdbapi::FieldName(SrcList.Sub, n)))
              : -1;
    }
    SrcList.Sub = own;
  }
  int bad = -1;
  std::string message;
  // Faulty pairs are dropped from the lists here, and the node is marked invalid even if sound
  // pairs remain.
  if (!ValidDataEx(SrcList, DstList, bad, message, false)) {
    NotifyInvalid(Req->GetRoot(), message);
    Req->SetInvalid(true);
  }
}

void tGrProjRequest::hnd_Apply(TComEvent& event) {
  auto* data = static_cast<tUserReqApplyData*>(event.Data);
  // Failure is assumed first, so each early return of Match counts as a failure without saying so;
  // Match clears the flag where it succeeds.
  data->Failed = true;
  if (Dop == nullptr) return;
  data->Applied = true;
  Match(*data);
  // After a failure the incoming set is freed and nulled, so it cannot be taken for a filtered
  // one.
  if (data->Failed && data->Result != nullptr) {
    FreeObject(data->Result);
    data->Result = nullptr;
  }
}

// Source holds the records to be tested and target those that supply the permitted groups of
// values. TransferFields works on the source table, which is then turned back into a record set
// and combined with Result.
void tGrProjRequest::Match(tUserReqApplyData& applyData) {
  tUserReqApplyData* data = &applyData;
  // Pairs that do not pair up never widen a result.
  if (SrcList.Fields.size() != DstList.Fields.size() || SrcList.Sub == nullptr || DstList.Sub == nullptr) return;
  const bool underOr = KindParentOper(Req) == opOr;
  // Without pairs there is nothing to compare: under AND the incoming set stays as it is and the
  // apply succeeds.
  if (SrcList.Fields.empty()) {
    if (underOr && data->Result != nullptr) mdbapi::LogicOper(opOr, data->Result, nullptr);
    data->Failed = false;
    return;
  }
  tRootReq* root = Req->GetRoot();
  const bool noAccess = root != nullptr && root->IgnoreAccess();
  Owned<tTable> source;
  // Under OR the records outside Result must be tested too, so the search starts from a fresh set
  // of the source table. Under AND it can start from Result, as records outside it cannot come
  // back.
  if (data->Result == nullptr || underOr) {
    Owned<tMAB> fresh(mdbapi::GetPreFilteredRelTable(SrcList.Sub, noAccess));
    if (fresh == nullptr) return;
    source.reset(mdbapi::GetTable(fresh.get()));
  } else {
    source.reset(mdbapi::GetTable(data->Result));
  }
  Owned<tTable> target;
  if (tRequest* dop = Dop->GetDopReq()) {
    tMAB* restricted = nullptr;
    dop->Apply(restricted);
    Owned<tMAB> held(restricted);
    if (held != nullptr) target.reset(mdbapi::GetTable(held.get()));
  }
  if (target == nullptr) {
    Owned<tMAB> fresh(mdbapi::GetPreFilteredRelTable(DstList.Sub, noAccess));
    if (fresh == nullptr) return;
    target.reset(mdbapi::GetTable(fresh.get()));
  }
  auto* s = dynamic_cast<TTabSelect1*>(source.get());
  auto* d = dynamic_cast<TTabSelect1*>(target.get());
  if (s == nullptr || d == nullptr) return;
  PFieldList srcFields = ToFieldList(SrcList);
  PFieldList dstFields = ToFieldList(DstList);
  // The field lists are raw, so they are disposed of both here and on the normal path.
  try {
    TransferFields(s, d, srcFields, dstFields, nullptr);
  } catch (...) {
    DisposeFieldList(srcFields);
    DisposeFieldList(dstFields);
    throw;
  }
  DisposeFieldList(srcFields);
  DisposeFieldList(dstFields);
  Owned<tMAB> r(mdbapi::DBTableToRel(dynamic_cast<TAKsTable*>(source.get())));
  if (r == nullptr) return;
  // Under OR the matches are added to Result, under AND they narrow it. With no incoming set the
  // matches themselves become Result, and release hands over their ownership.
  if (data->Result != nullptr) {
    data->Failed = mdbapi::LogicOper(underOr ? opOr : opAnd, data->Result, r.get()) == nullptr;
  } else {
    data->Result = r.release();
    data->Failed = false;
  }
}

void tGrProjRequest::hnd_Text(TComEvent& event) {
  std::string& text = static_cast<tUserReqVisData*>(event.Data)->Text;
  if (Req->HasPath()) text += "для свойства [" + Req->GetSpecifyName() + "] ";
  const std::string title = DstList.Sub != nullptr ? DstList.Sub->GetSubSchemaTitle() : "";
  // An additional request without items reads as "без ограничений", the same as having none.
  auto* dop = dynamic_cast<tLogicReq*>(Dop->GetDopReq());
  text += std::string("совпадает с таблицей") + kMark2 + title + kMark3 + "по" + kMark2 + "группе полей" + kMark1 +
          (dop != nullptr && !dop->Items().empty() ? "с ограничениями" : "без ограничений") + kMark3;
}

tGrProjRequest* GetGrProjRequest(tUserReq* req) { return FindKindHandler<tGrProjRequest>(req, kEvGetGrProjHandler); }

tUserReq* CreateMutliFieldTransferReq(tLogicReq* parent, TObject* schema, const std::string& sourceTable,
                                      const std::string& targetTable, const std::vector<tFieldPair>& pairs,
                                      tRequest* extra) {
  // Held from the first line, so a missing table or field that raises below still frees the
  // caller's request.
  Owned<tRequest> extraHeld(extra);
  const auto table = [&](const std::string& name) {
    TSubSchema* descr = mdbapi::GetTableDescr(schema, name);
    if (descr == nullptr) throw ELog(EError(Format("%sТаблица \"%s\" не найдена.", kCreateError, name.c_str())), 1);
    return descr;
  };
  tSubFieldsList src{table(sourceTable), {}};
  tSubFieldsList dst{table(targetTable), {}};
  for (const tFieldPair& p : pairs) {
    src.Fields.push_back(FieldNumber(src.Sub, p.Source));
    dst.Fields.push_back(FieldNumber(dst.Sub, p.Target));
  }
  Owned<tUserReq> node(new tUserReq(0, kGrProjKindId));
  // Must come before the attribute is read: the attribute exists only once a tGrProjRequest is
  // bound to the node.
  if (!PrepareUserReq(node.get())) throw ELog(EError(std::string(kCreateError) + "Не удалось создать запрос."), 1);
  auto* h = reinterpret_cast<tGrProjRequest*>(static_cast<intptr_t>(node->get_Attr(kAttrName).ToInt64()));
  if (h == nullptr) throw ELog(EError(std::string(kCreateError) + "Не удалось получить запрос."), 1);
  // The lists are set directly because ChangeDstSub would reset them. The handler is therefore
  // told the target table separately, and before SetDopReq, since a change of target drops the
  // additional request.
  h->SrcList = src;
  h->DstList = dst;
  h->Dop->SetpSub(dst.Sub);
  tRequest* limits = extraHeld.release();
  // The additional request must be a tReqLimit over the target table, so another kind of request
  // is wrapped in one.
  if (limits != nullptr && dynamic_cast<tReqLimit*>(limits) == nullptr) {
    Owned<tRequest> old(limits);
    tReqLimit* sub = NewReqLimit(dst.Sub, nullptr, rqAnd);
    limits = sub;
    // A logic request is not nested: its complement flag, operator and items move to the new node,
    // and old frees the emptied shell. An OR of A and B thus becomes a tReqLimit with OR over A
    // and B. The loop ends because InsertBefore takes the item out of its former parent.
    if (auto* logic = dynamic_cast<tLogicReq*>(old.get())) {
      sub->SetCompl(logic->Compl());
      sub->SetlOper(logic->lOper());
      while (!logic->Items().empty()) sub->InsertBefore(logic->Items().front(), nullptr);
    } else {
      sub->InsertBefore(old.release(), nullptr);
    }
  }
  h->Dop->SetDopReq(limits);
  // Inserted while node still owns the request, so an error raised by Insert does not leak it.
  if (parent != nullptr) parent->Insert(node.get());
  return node.release();
}

void RegisterGrProjKind() { RegisterKind(kGrProjKind); }
void UnRegisterGrProjKind() { UnRegisterKind(kGrProjKind); }
