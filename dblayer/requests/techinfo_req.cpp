// The technical-moment kind: its limits, set-up, parameter questions, text
// and the selection of its apply.
#include "dblayer/requests/techinfo_req.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_api_params.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_kind.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/tables/tab_select.h"
#include "dblayer/tables/table.h"
#include "platform/rtl/coding.h"

namespace {

// hnd_SetUp creates the high pair and hnd_Apply demands it by this same test, so a new two-moment
// condition must be added here.
bool TwoMoments(uint8_t condition) {
  return condition == slBetween || condition == slInRange || condition == slNotBetween ||
         condition == slNotInRange;
}

// A limit's value, none for a limit without one (made without value, or
// whose parameter has none).
const char* ValueOf(tLimit* limit) {
  if (limit == nullptr || limit->HasFlag(lfAbsent)) return nullptr;
  return static_cast<const char*>(limit->GetValueAddr());
}

tLimit* NoValue(DataType type, uint16_t flags) {
  tLimit* limit = NewVLimit(flags, type, 0, nullptr);
  // The flag makes ValueOf answer null, and hnd_Apply then lets the set through unchanged. The
  // slot itself stays filled, as an empty one would count as a failure.
  limit->SetFlag(lfAbsent, true);
  return limit;
}

// Must be a static object, since the prepare handler keeps its address. The object created by the
// lambda is held by nobody here; it closes itself when the node is freed.
const tUserKind kTechInfoKind{kTechInfoKindId, "По технической информации",
                              [](tUserReq* req) { new tTechInfoRequestHnd(req); }};

}  // namespace

tTechInfoRequestHnd::tTechInfoRequestHnd(tUserReq* req) : Req(req) {
  using H = tTechInfoRequestHnd;
  InstallEventHandler(req, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(req, kEvUserReqInit, TComEventHandler::Bind<&H::hnd_Init>(this));
  InstallEventHandler(req, kEvUserReqCopy, TComEventHandler::Bind<&H::hnd_Copy>(this));
  InstallEventHandler(req, kEvUserReqApply, TComEventHandler::Bind<&H::hnd_Apply>(this));
  InstallEventHandler(req, kEvUserReqReCalc, TComEventHandler::Bind<&H::hnd_ReCalc>(this));
  InstallEventHandler(req, kEvUserReqVisParams, TComEventHandler::Bind<&H::hnd_Text>(this));
  InstallEventHandler(req, kEvUserReqSetUp, TComEventHandler::Bind<&H::hnd_SetUp>(this));
  InstallEventHandler(req, kEvGetTechInfoHandler, TComEventHandler::Bind<&H::hnd_Get>(this));
  InstallEventHandler(req, kEvUserReqCanChangeParam, TComEventHandler::Bind<&H::hnd_CanChange>(this));
}

tTechInfoRequestHnd::~tTechInfoRequestHnd() {
  for (tLimit** slot : {&LowDate, &LowTime, &HighDate, &HighTime}) Replace(*slot, nullptr);
}

void tTechInfoRequestHnd::Replace(tLimit*& slot, tLimit* limit) {
  // The slot is updated before the old limit is freed, so it does not point at freed memory
  // meanwhile; passing the limit already there frees nothing.
  tLimit* gone = slot;
  slot = limit;
  if (gone != nullptr && gone != limit) FreeObject(gone);
}

void tTechInfoRequestHnd::hnd_Init(TComEvent& /*event*/) {
  Condition = slEqual;
  Kinds = tisfOf(tisfChange);
  Replace(LowDate, NoValue(indDate, 0));
  Replace(LowTime, NoValue(indTime, 0));
  Replace(HighDate, nullptr);
  Replace(HighTime, nullptr);
}

void tTechInfoRequestHnd::hnd_Copy(TComEvent& event) {
  // The default step runs first because the copied node is read from event.Data afterwards; a null
  // there means there is nothing to attach to.
  PassEvent(event);
  auto* copy = *static_cast<tUserReq**>(event.Data);
  if (copy == nullptr) return;
  auto* other = new tTechInfoRequestHnd(copy);
  other->Condition = Condition;
  other->Kinds = Kinds;
  // Each handler frees its own four limits, so sharing the pointers would free them twice.
  other->LowDate = CopyLimit(LowDate);
  other->LowTime = CopyLimit(LowTime);
  other->HighDate = CopyLimit(HighDate);
  other->HighTime = CopyLimit(HighTime);
}

void tTechInfoRequestHnd::hnd_ReCalc(TComEvent& /*event*/) {
  for (tLimit* limit : {LowDate, LowTime, HighDate, HighTime}) ReCalcLimit(limit);
}

void tTechInfoRequestHnd::hnd_Get(TComEvent& event) {
  *static_cast<tTechInfoRequestHnd**>(event.Data) = this;
  event.Handled = true;
}

void tTechInfoRequestHnd::CheckLimit(tLimit*& limit, DataType type, uint16_t flags) {
  if (limit != nullptr) {
    tSetUpRec rec;
    rec.Root = Req->GetRoot();
    rec.ParamRec = Req->GetParamRec();
    if (rec.Root != nullptr) rec.FieldInfo = rec.Root->FieldInfo();
    // A failed limit falls through to the next test and becomes one without value.
    if (!limit->SetUp(rec)) Replace(limit, nullptr);
  }
  if (limit == nullptr) limit = NoValue(type, flags);
}

void tTechInfoRequestHnd::hnd_SetUp(TComEvent& /*event*/) {
  if (Kinds == 0) Kinds = tisfOf(tisfChange);
  // The wildcard conditions have no meaning for moments: the selection
  // would refuse every apply.
  if (Condition < slBetween || Condition > slNotLess) Condition = slEqual;
  CheckLimit(LowDate, indDate, 0);
  CheckLimit(LowTime, indTime, 0);
  // Follows a change of Condition in either direction: from slBetween to slEqual frees the high
  // pair, which hnd_Text would otherwise still print; the other way creates it without values.
  if (TwoMoments(Condition)) {
    CheckLimit(HighDate, indDate, lfHigh);
    CheckLimit(HighTime, indTime, lfHigh);
  } else {
    Replace(HighDate, nullptr);
    Replace(HighTime, nullptr);
  }
}

void tTechInfoRequestHnd::hnd_Apply(TComEvent& event) {
  auto* data = static_cast<tUserReqApplyData*>(event.Data);
  // Failure is the answer of a return that does not reset it, such as the one for a missing limit
  // below.
  data->Failed = true;
  const bool two = TwoMoments(Condition);
  if (LowDate == nullptr || LowTime == nullptr || (two && (HighDate == nullptr || HighTime == nullptr))) return;
  for (tLimit* limit : {LowDate, LowTime, HighDate, HighTime}) {
    // One limit without value makes the whole request neutral: it succeeds, Result stays as it
    // came and Applied is not set here.
    if (limit != nullptr && ValueOf(limit) == nullptr) {
      data->Failed = false;
      return;
    }
  }
  tMAB* const incoming = data->Result;
  Owned<tMAB> aside;
  // Under an AND parent Result stays the incoming set and aside is empty; under OR, or with no
  // incoming set, the old pointer moves to aside and the selection starts from the whole table.
  if (!KindWorkingSet(Req, data->Result, aside)) return;
  Owned<tMAB> result;
  try {
    Owned<tTable> table(mdbapi::GetTable(data->Result));
    auto* selection = dynamic_cast<tTabSelect*>(table.get());
    const uint16_t lowDate = DecodeFixed16(ValueOf(LowDate));
    const auto lowTime = static_cast<int32_t>(DecodeFixed32(ValueOf(LowTime)));
    const uint16_t highDate = two ? DecodeFixed16(ValueOf(HighDate)) : 0;
    const int32_t highTime = two ? static_cast<int32_t>(DecodeFixed32(ValueOf(HighTime))) : 0;
    if (selection != nullptr && SelectByDateTime(selection, static_cast<RequestType>(Condition), Kinds, lowDate,
                                                 lowTime, highDate, highTime, true)) {
      result.reset(mdbapi::DBTableToRel(selection));
      data->Applied = true;
    }
  } catch (...) {
    // The caller still holds the incoming set: only a fresh one is ours.
    if (data->Result != incoming) FreeObject(data->Result);
    // Under OR, aside owns the incoming set: Result gets the old pointer back and aside lets go of
    // it, or its destructor would free the caller's set. Under AND with an incoming set both steps
    // change nothing.
    data->Result = incoming;
    (void)aside.release();
    throw;
  }
  // The set the selection started from is replaced by its outcome.
  FreeObject(data->Result);
  // Cleared before the union, so a failure leaves the caller a null Result and not a freed
  // pointer.
  data->Result = nullptr;
  // A null result short-circuits before KindUniteAside; when the union fails, result is still
  // owned here and is freed on return.
  data->Failed = result == nullptr || !KindUniteAside(result.get(), aside);
  if (!data->Failed) data->Result = result.release();
}

// Both limits must be non-null. The operator word is written twice, before the date and before the
// time.
std::string tTechInfoRequestHnd::PairText(tLimit* date, tLimit* time) {
  const std::string word = OpValueWord(static_cast<RequestType>(Condition));
  std::string text = word;
  date->GetStrRepresentation(text);
  text += "(дата)";
  text += kMark2;
  text += word;
  time->GetStrRepresentation(text);
  text += "(время)";
  return text;
}

void tTechInfoRequestHnd::hnd_Text(TComEvent& event) {
  std::string& text = static_cast<tUserReqVisData*>(event.Data)->Text;
  text += "дата-время";
  text += kMark2;
  // Indexed directly by the tisfType value, so the order must follow that enum. Change and entry
  // together give "изменения/приема".
  const char* const words[] = {"изменения", "поступления", "приема"};
  std::string kinds;
  for (int k = tisfChange; k <= tisfEntry; ++k) {
    if ((Kinds & tisfOf(static_cast<tisfType>(k))) == 0) continue;
    if (!kinds.empty()) kinds += "/";
    kinds += words[k];
  }
  text += kinds + kMark1 + OpPhrase(static_cast<RequestType>(Condition)) + kMark1;
  if (LowDate != nullptr && LowTime != nullptr) text += PairText(LowDate, LowTime);
  if (HighDate != nullptr && HighTime != nullptr) text += std::string(" и") + kMark2 + PairText(HighDate, HighTime);
  text += kMark3;
}

void tTechInfoRequestHnd::hnd_CanChange(TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<tUserReqCanChangeData*>(event.Data);
  // A refusal from the default step stands, and the limits are not asked.
  if (!data->Result) return;
  tChangeParamQuery query;
  query.ParamName = data->Name;
  query.Descr = data->Descr;
  query.Mode = data->Mode;
  // One query passes through the four slots, and its Result after the loop is the handler's single
  // answer.
  for (tLimit** slot : {&LowDate, &LowTime, &HighDate, &HighTime}) ChangeLim(*slot, query);
  data->Result = query.Result;
}

tTechInfoRequestHnd* GetTechInfoRequest(tUserReq* req) {
  return FindKindHandler<tTechInfoRequestHnd>(req, kEvGetTechInfoHandler);
}

void RegisterTechInfoKind() { RegisterKind(kTechInfoKind); }
void UnRegisterTechInfoKind() { UnRegisterKind(kTechInfoKind); }
