// The day-of-week kind: its bounds, set-up, parameter questions, text and
// the per-record filter of its apply.
#include "dblayer/requests/dow_req.h"

#include <algorithm>
#include <cstring>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_kind.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/objects/stream.h"
#include "platform/rtl/coding.h"

namespace {

// Restricts a set of records to those whose date falls on chosen weekdays. A handler attached to
// the request node holds the condition, the date field and up to two bounds, and answers the
// node's events. Set-up repairs this state, so that a low bound exists and a high one exists just
// for two-bound conditions; apply then resolves the bounds to day numbers, packs them into a small
// filter and lets gSelect run that filter over the records. The remaining handlers copy the state,
// describe it as text and guard the parameters it refers to. ReadDOWLimit restores a single bound
// from a stream.
constexpr size_t kParamNameWidth = 10;

const char* const kDayNames[] = {"понедельник", "вторник", "среда", "четверг",
                                 "пятница", "суббота", "воскресенье"};

bool TwoBounds(uint8_t oper) {
  return oper == slBetween || oper == slInRange || oper == slNotBetween || oper == slNotInRange;
}

std::unique_ptr<tDOWLimit> Monday() { return std::make_unique<tDOWLimit>(); }

// Resets the bound in place, so pointers to it stay valid, and clears the parameter names along
// with the style.
void MakeMonday(tDOWLimit& bound) { bound = tDOWLimit{}; }

// What the filter of one apply compares the day number with.
struct tDOWFilter {
  // With a one-bound condition only Lo is compared; Hi is then ignored.
  uint8_t Lo = 0;
  uint8_t Oper = 0;
  uint8_t Hi = 0;
};

// 1 keep, 0 drop, -1 an unknown condition.
int DayKept(const tDOWFilter& f, int d) {
  switch (f.Oper) {
    case slEqual: return d == f.Lo;
    case slNotEqual: return d != f.Lo;
    case slGreat: return d > f.Lo;
    case slGreatEqual:
    case slNotLess: return d >= f.Lo;
    case slLess: return d < f.Lo;
    case slLessEqual:
    case slNotGreat: return d <= f.Lo;
    // Between excludes its bounds and InRange includes them; the Not forms are their exact
    // complements. With Lo 2 and Hi 5, slBetween keeps 3 and 4, slInRange 2 to 5, slNotBetween 1,
    // 2, 5, 6 and 7, and slNotInRange 1, 6 and 7. Ranges do not wrap past Sunday: slInRange with
    // Lo 6 and Hi 1 keeps nothing.
    case slBetween: return f.Lo < d && d < f.Hi;
    case slInRange: return f.Lo <= d && d <= f.Hi;
    case slNotBetween: return d <= f.Lo || d >= f.Hi;
    case slNotInRange: return d < f.Lo || d > f.Hi;
    default: return -1;
  }
}

// Called back by gSelect for a record, with the tDOWFilter that hnd_Apply passed as data.
bool DayFilter(void* data, tIARecord* record) {
  uint8_t bytes[2] = {0, 0};
  // Field 1 here is the first entry of the field list given to gSelect, which is DateField, not
  // the first field of the table.
  record->GetField(1, bytes);
  const auto date = static_cast<SDate>(DecodeFixed16(reinterpret_cast<const char*>(bytes)));
  // Records without a usable date are dropped before the comparison, so they do not pass negative
  // conditions such as slNotEqual either.
  if (date == 0 || date == 65535 || date > MaxDate) return false;
  // DayOfWeekR counts from 0, the bounds from 1. Comparing with 1 also drops the record when
  // DayKept answers -1 for an unknown condition.
  return DayKept(*static_cast<const tDOWFilter*>(data), DayOfWeekR(date) + 1) == 1;
}

// Only the low value of a two-bound condition: the one-bound condition
// that means the same; only the high value: likewise with it as the value.
uint8_t WithLowOnly(uint8_t oper) {
  // Dropping the high bound keeps the strictness of the low one: slBetween with only 3 becomes
  // "greater than 3" and keeps 4 to 7, while slInRange also keeps 3.
  switch (oper) {
    case slBetween: return slGreat;
    case slInRange: return slGreatEqual;
    case slNotBetween: return slLessEqual;
    default: return slLess;  // slNotInRange
  }
}
uint8_t WithHighOnly(uint8_t oper) {
  // The mirror case, where the caller must move the high value into Lo: slNotInRange with only a
  // high bound of 5 becomes "greater than 5" and keeps 6 and 7.
  switch (oper) {
    case slBetween: return slLess;
    case slInRange: return slLessEqual;
    case slNotBetween: return slGreatEqual;
    default: return slGreat;  // slNotInRange
  }
}

void ReadFailure(objlib::tStream& stream) { stream.RaiseException(objlib::kStReadError, stream.GetPos()); }

size_t Left(objlib::tStream& stream) {
  // A position at or past the end counts as nothing left, so a negative difference does not turn
  // into a huge unsigned size.
  const int32_t left = stream.GetSize() - stream.GetPos();
  return left > 0 ? static_cast<size_t>(left) : 0;
}

uint8_t ReadCheckedByte(objlib::tStream& stream) {
  if (Left(stream) < 1) ReadFailure(stream);
  return stream.ReadByte();
}

std::string ReadCheckedStr(objlib::tStream& stream, size_t width) {
  const uint8_t length = ReadCheckedByte(stream);
  // The length is checked against both the field's width and the remaining bytes before anything
  // is allocated or read.
  if (length > width || length > Left(stream)) ReadFailure(stream);
  std::string text(length, '\0');
  if (length > 0) stream.Read(text.data(), length);
  return text;
}

const tUserKind kDOWKind{kDOWKindId, "По дням недели",
                         [](tUserReq* req) { new tDOWRequestHnd(req); }};

}  // namespace

// The range check keeps the index within the seven names; any other number gives an empty text.
std::string DayName(int day) { return day >= 1 && day <= 7 ? kDayNames[day - 1] : ""; }

std::unique_ptr<tDOWLimit> ReadDOWLimit(objlib::tStream& stream) {
  // A zero presence byte means the bound is absent, which is a valid form and not a read error.
  if (ReadCheckedByte(stream) == 0) return nullptr;
  auto bound = Monday();
  const uint8_t style = ReadCheckedByte(stream);
  switch (style) {
    case lmValue:
      // The day is taken as stored, without a range check; hnd_SetUp later turns a value outside 1
      // to 7 into Monday.
      bound->Value = ReadCheckedByte(stream);
      break;
    case lmParam:
      bound->ParamName = ReadCheckedStr(stream, kParamNameWidth);
      break;
    case lmGParam:
      bound->ParamName = ReadCheckedStr(stream, kParamNameWidth);
      bound->ParamLongName = ReadCheckedStr(stream, 255);
      break;
    default:
      ReadFailure(stream);
  }
  // Style stays lmValue until the name is known to be non-empty, so a bound that refers to a
  // parameter leaves here with a name to look up.
  if (style != lmValue) {
    if (bound->ParamName.empty()) {
      MakeMonday(*bound);
    } else {
      bound->Style = style;
    }
  }
  return bound;
}

tDOWRequestHnd::tDOWRequestHnd(tUserReq* req) : Req(req) {
  // The node's end closes the handler, which is why hnd_Copy can create one with new and keep no
  // pointer to it.
  InstallEventHandler(req, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(req, kEvUserReqInit, TComEventHandler::Bind<&tDOWRequestHnd::hnd_Init>(this));
  InstallEventHandler(req, kEvUserReqCopy, TComEventHandler::Bind<&tDOWRequestHnd::hnd_Copy>(this));
  InstallEventHandler(req, kEvUserReqApply, TComEventHandler::Bind<&tDOWRequestHnd::hnd_Apply>(this));
  InstallEventHandler(req, kEvUserReqReCalc, TComEventHandler::Bind<&tDOWRequestHnd::hnd_ReCalc>(this));
  InstallEventHandler(req, kEvUserReqVisParams, TComEventHandler::Bind<&tDOWRequestHnd::hnd_Text>(this));
  InstallEventHandler(req, kEvUserReqSetUp, TComEventHandler::Bind<&tDOWRequestHnd::hnd_SetUp>(this));
  InstallEventHandler(req, kEvGetDOWHandler, TComEventHandler::Bind<&tDOWRequestHnd::hnd_Get>(this));
  InstallEventHandler(req, kEvUserReqCanChangeParam,
                      TComEventHandler::Bind<&tDOWRequestHnd::hnd_CanChange>(this));
}

int16_t tDOWRequestHnd::SampleField(TObject* descr, std::initializer_list<DataType> types) {
  if (descr == nullptr) return -1;
  const int count = mdbapi::FieldCount(descr);
  // Fields are numbered from 1, and the lowest-numbered match wins whatever the order of the
  // wanted types.
  for (int n = 1; n <= count; ++n) {
    const DataType type = BaseType(mdbapi::FieldType(descr, n));
    for (DataType t : types) {
      if (t == type) return static_cast<int16_t>(n);
    }
  }
  return -1;
}

// Resolves a bound at the time of the call, so a changed parameter value takes effect at the next
// apply. The value is zeroed first and is meaningful only when the answer is true.
bool tDOWRequestHnd::GetValue(const tDOWLimit* bound, int32_t& value) {
  value = 0;
  if (bound == nullptr) return false;
  if (bound->Style == lmValue) {
    value = bound->Value;
    return true;
  }
  tRootReq* root = Req != nullptr ? Req->GetRoot() : nullptr;
  if (bound->Style == lmParam) {
    tIARecord* params = Req != nullptr ? Req->GetParamRec() : nullptr;
    const int16_t n = params != nullptr ? params->FieldFromName(bound->ParamName) : -1;
    if (n < 1) return false;
    char bytes[8] = {};
    const uint16_t length = params->FieldLen(n);
    if (length <= sizeof bytes) params->GetField(n, bytes);
    value = static_cast<int32_t>(DecodeFixed32(bytes));
    // Zero stands for "not filled in" unless the field is flagged not-null, so an empty parameter
    // drops its bound instead of comparing with day 0.
    return value != 0 || (params->FieldSpecific(n) & kParamNotNullFlag) != 0;
  }
  if (bound->Style != lmGParam || root == nullptr || !root->FieldInfo()) return false;
  const tFieldInfoMethod& info = root->FieldInfo();
  // A negative parameter number means the root does not know the name, so its type and address are
  // not asked for.
  if (info(kFiParamNumber, bound->ParamName, 0) < 0) return false;
  const auto type = static_cast<DataType>(info(kFiDataType, bound->ParamName, 0));
  if (!IsIntegerType(type)) return false;
  const auto* address = reinterpret_cast<const char*>(info(kFiValueAddr, bound->ParamName, 0));
  if (address == nullptr) return false;
  const uint32_t spec = static_cast<uint32_t>(info(kFiSpec, bound->ParamName, 0));
  char bytes[4] = {};
  // At most four bytes are copied, over a zeroed buffer, so a narrower value is widened with
  // zeros: a two-byte 5 still reads as 5.
  std::memcpy(bytes, address, std::min<size_t>(SizeOfLimitValue(type, spec), sizeof bytes));
  value = static_cast<int32_t>(DecodeFixed32(bytes));
  return value != 0 || (static_cast<uint32_t>(info(kFiParamFlags, bound->ParamName, 0)) & kParamNotNullFlag) != 0;
}

std::string tDOWRequestHnd::OperandName() {
  TObject* table = Req != nullptr ? Req->GetTable() : nullptr;
  if (table == nullptr || DateField < 1) return "";
  return mdbapi::FieldName(mdbapi::DescrOf(table), DateField).substr(0, 10);
}

// Gives a new node a usable default: the day equals Monday, on the table's first date field, or
// DateField -1 when there is none.
void tDOWRequestHnd::hnd_Init(TComEvent& /*event*/) {
  Oper = slEqual;
  LowLimit = Monday();
  HighLimit.reset();
  TObject* table = Req->GetTable();
  DateField = SampleField(table != nullptr ? mdbapi::DescrOf(table) : nullptr, {indDate});
}

void tDOWRequestHnd::hnd_Copy(TComEvent& event) {
  // The copied node must exist before a handler can be attached to it, so the event is passed on
  // first and a missing copy ends the work.
  PassEvent(event);
  auto* copy = *static_cast<tUserReq**>(event.Data);
  if (copy == nullptr) return;
  auto* other = new tDOWRequestHnd(copy);
  other->Oper = Oper;
  other->DateField = DateField;
  // The bounds are duplicated, since hnd_SetUp and hnd_CanChange alter them in place and must not
  // touch the other node's condition.
  if (LowLimit != nullptr) other->LowLimit = std::make_unique<tDOWLimit>(*LowLimit);
  if (HighLimit != nullptr) other->HighLimit = std::make_unique<tDOWLimit>(*HighLimit);
}

void tDOWRequestHnd::hnd_ReCalc(TComEvent& /*event*/) {
  // Only global parameters need the root told here; constant bounds and fields of the parameter
  // record cause no call.
  const bool global = (LowLimit != nullptr && LowLimit->Style == lmGParam) ||
                      (HighLimit != nullptr && HighLimit->Style == lmGParam);
  tRootReq* root = Req->GetRoot();
  if (global && root != nullptr && root->FieldInfo()) root->FieldInfo()(kFiApplyStart, "", 0);
}

void tDOWRequestHnd::hnd_Get(TComEvent& event) {
  *static_cast<tDOWRequestHnd**>(event.Data) = this;
  event.Handled = true;
}

bool tDOWRequestHnd::BoundFits(const tDOWLimit& bound) {
  switch (bound.Style) {
    case lmValue:
      return bound.Value >= 1 && bound.Value <= 7;
    case lmParam: {
      tIARecord* params = Req->GetParamRec();
      const int16_t n = params != nullptr ? params->FieldFromName(bound.ParamName) : -1;
      return n >= 1 && IsIntegerType(params->FieldType(n));
    }
    case lmGParam: {
      tRootReq* root = Req->GetRoot();
      // Only the existence of a global parameter is checked here; its type is tested in GetValue,
      // where a non-integer one yields no value.
      return root != nullptr && root->FieldInfo() && root->FieldInfo()(kFiParamNumber, bound.ParamName, 0) >= 0;
    }
    default:
      return false;
  }
}

// Brings the state into the form hnd_Apply relies on, repairing it rather than refusing: an
// unknown condition becomes slEqual, and an unusable bound the constant Monday.
void tDOWRequestHnd::hnd_SetUp(TComEvent& /*event*/) {
  if (Oper < slBetween || Oper > slNotLess) Oper = slEqual;
  TObject* table = Req->GetTable();
  TSubSchema* descr = table != nullptr ? mdbapi::DescrOf(table) : nullptr;
  // The stored field number is kept only while it still names a date field of the current table;
  // otherwise the first date field is taken.
  if (DateField < 1 || descr == nullptr || DateField > mdbapi::FieldCount(descr) ||
      BaseType(mdbapi::FieldType(descr, DateField)) != indDate) {
    DateField = SampleField(descr, {indDate});
  }
  if (LowLimit == nullptr) LowLimit = Monday();
  if (!BoundFits(*LowLimit)) MakeMonday(*LowLimit);
  if (TwoBounds(Oper)) {
    if (HighLimit == nullptr) HighLimit = Monday();
    if (!BoundFits(*HighLimit)) MakeMonday(*HighLimit);
  } else {
    // A leftover high bound would still be shown by hnd_Text and matched by hnd_CanChange, so it
    // is removed with the two-bound condition.
    HighLimit.reset();
  }
}

void tDOWRequestHnd::hnd_Apply(TComEvent& event) {
  auto* data = static_cast<tUserReqApplyData*>(event.Data);
  // Failure is assumed until there is a set to work on, so the early returns below report it
  // without further code.
  data->Failed = true;
  if (LowLimit == nullptr || (TwoBounds(Oper) && HighLimit == nullptr)) return;
  // Remembered so that the exception path can tell the caller's set from one made here.
  tMAB* const incoming = data->Result;
  // A set made here covers the whole table and is narrowed with opAnd; an incoming set is combined
  // by the operation of the node's parent.
  lOperation op = opAnd;
  if (data->Result != nullptr) {
    op = KindParentOper(Req);
  } else {
    data->Result = KindWholeTable(Req);
    if (data->Result == nullptr) return;
  }
  data->Failed = false;
  // Without a date field the condition has no effect: the set stays as it is, Applied is not set,
  // and this is not a failure.
  if (DateField < 1) return;

  tDOWFilter filter{0, Oper, 0};
  int32_t lo = 0;
  int32_t hi = 0;
  const bool hasLo = GetValue(LowLimit.get(), lo);
  const bool hasHi = TwoBounds(Oper) && GetValue(HighLimit.get(), hi);
  if (TwoBounds(Oper)) {
    // A condition whose bounds have no value restricts nothing. With one of two present, it
    // shrinks to the matching one-bound condition below.
    if (!hasLo && !hasHi) return;
    if (!hasHi) filter.Oper = WithLowOnly(Oper);
    if (!hasLo) {
      filter.Oper = WithHighOnly(Oper);
      // The one-bound comparisons read only Lo, so the high value moves there: slInRange with only
      // a high 5 becomes slLessEqual with Lo 5 and keeps 1 to 5.
      lo = hi;
    }
  } else if (!hasLo) {
    return;
  }
  filter.Lo = static_cast<uint8_t>(lo);
  filter.Hi = static_cast<uint8_t>(hi);
  data->Applied = true;
  const int16_t fields[1] = {DateField};
  bool ok = false;
  try {
    ok = mdbapi::gSelect(data->Result, op, slUserRequest, 1, fields,
                         reinterpret_cast<const void*>(&DayFilter), &filter) != nullptr;
  } catch (...) {
    // The caller still holds the incoming set: only a fresh one is ours.
    if (data->Result != incoming) FreeObject(data->Result);
    // The caller gets its own set back before the exception goes on, so it does not see a freed
    // pointer.
    data->Result = incoming;
    throw;
  }
  if (!ok) {
    data->Failed = true;
    // Unlike the exception path, a failed select also gives up the incoming set; Result is cleared
    // and the event marked handled, so the failure is final.
    FreeObject(data->Result);
    data->Result = nullptr;
    event.Handled = true;
  }
}

std::string tDOWRequestHnd::BoundText(const tDOWLimit& bound) {
  switch (bound.Style) {
    case lmValue:
      return std::string(1, kMark1) + "\"" + DayName(bound.Value) + "\"";
    case lmParam:
      return std::string(" параметра") + kMark1 + bound.ParamName;
    default:
      return std::string(" параметра") + kMark1 + bound.ParamLongName;
  }
}

// Appends to the text already in the event: field name, path if any, condition phrase, then the
// bounds joined by "и". The kMark characters delimit the parts.
void tDOWRequestHnd::hnd_Text(TComEvent& event) {
  auto* data = static_cast<tUserReqVisData*>(event.Data);
  std::string operand = OperandName();
  if (Req->HasPath()) operand += " [" + Req->GetSpecifyName() + "]";
  std::string& text = data->Text;
  text += std::string("поле") + kMark2 + operand + kMark3 + "(день недели)" + kMark2 +
          OpPhrase(static_cast<RequestType>(Oper)) + kMark3;
  const std::string word = OpValueWord(static_cast<RequestType>(Oper));
  if (LowLimit != nullptr) {
    AddMarker(text, kMark1);
    text += word + BoundText(*LowLimit) + kMark3;
  }
  if (HighLimit != nullptr) text += std::string("и") + kMark2 + word + BoundText(*HighLimit) + kMark3;
}

void tDOWRequestHnd::hnd_CanChange(TComEvent& event) {
  // Other handlers answer first, and a refusal from one of them spares the user a further question
  // here.
  PassEvent(event);
  auto* data = static_cast<tUserReqCanChangeData*>(event.Data);
  if (!data->Result) return;
  tDOWLimit* bound = nullptr;
  for (tDOWLimit* b : {LowLimit.get(), HighLimit.get()}) {
    // Constant bounds are skipped, since they depend on no parameter.
    if (b != nullptr && b->Style != lmValue && b->ParamName == data->Name) {
      bound = b;
      break;
    }
  }
  if (bound == nullptr) return;
  switch (data->Mode) {
    case 0:
      if (AskOkCancel("Удаляемый параметр используется в запросе. Продолжить?")) {
        // Once the user agrees, the bound stops referring to the parameter and becomes Monday, so
        // the request stays usable after the removal.
        MakeMonday(*bound);
      } else {
        data->Result = false;
      }
      break;
    case 1:
      // A parameter that is still of an integer type can go on holding a day number, so the change
      // is accepted without asking.
      if (data->Descr != nullptr && IsIntegerType(data->Descr->Type)) break;
      if (AskOkCancel("Изменяемый параметр используется в запросе. Продолжить?")) {
        MakeMonday(*bound);
      } else {
        data->Result = false;
      }
      break;
    default:
      data->Result = false;
  }
  // Follows a renamed parameter. A bound just reset to Monday is left out by the style test, and
  // the new name is cut to 10 characters, the width ReadDOWLimit accepts.
  if (data->Result && bound->Style != lmValue && data->Descr != nullptr) {
    bound->ParamName = data->Descr->Name.substr(0, kParamNameWidth);
  }
}

tDOWRequestHnd* GetDOWRequestHnd(tUserReq* req) { return FindKindHandler<tDOWRequestHnd>(req, kEvGetDOWHandler); }

void RegisterDOWKind() { RegisterKind(kDOWKind); }
void UnRegisterDOWKind() { UnRegisterKind(kDOWKind); }
