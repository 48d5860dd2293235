// Limit values: their set-up, values, relative dates, text forms and copies.
#include "dblayer/requests/req_limit.h"

#include <cstring>
#include <memory>

#include "core/dates/date_arith.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {

// Report-formatter flags of limit texts.
constexpr uint32_t kLimitTextFlags = 0x88;
constexpr size_t kMaxValueText = 40;

// The high limit's codes lie 0x10 above the low one's: 0x08 and 0x05 become 0x18 and 0x15.
std::string TwoCodes(uint16_t flags, char low1, char low2) {
  const bool high = (flags & lfHigh) != 0;
  return std::string{static_cast<char>(low1 + (high ? 0x10 : 0)),
                     static_cast<char>(low2 + (high ? 0x10 : 0))};
}

// A copy of the list of a value-set limit that owns it: a result set by
// the set API, a root request by the request API.
TObject* CopyList(TObject* list) {
  // The class is found at run time because the list is held as a plain TObject. A null list would
  // match neither cast and end in the exception, so CopyBaseInto tests for null first.
  if (auto* set = dynamic_cast<tMAB*>(list)) return mdbapi::CopyRelTable(set);
  if (auto* request = dynamic_cast<tRequest*>(list)) return CopyReq(request);
  throw ELog(EError("Список значений запроса неизвестного класса."), 1);
}

}  // namespace

// ---- tLimit ----

tLimit::tLimit(uint16_t flags, DataType type, uint32_t spec, const void* value)
    : flags_(flags | lfError), dataType_(type) {
  // Must precede AllocValue, which derives the size from the spec: without a length a text would
  // get one byte, for its NUL alone.
  if ((spec & 0xFFFF) == 0) spec |= LenArray[type & 0x7F];
  spec_ = spec;
  AllocValue();
  if ((flags_ & lfVirtual) != 0) {
    value_ = const_cast<void*>(value);
  } else if (value != nullptr && value_ != nullptr) {
    // Reads size_ bytes whatever the value's real length, so the caller's buffer must be at least
    // that long, even for a short text.
    std::memcpy(value_, value, size_);
  }
}

tLimit::~tLimit() {
  LogFailureOf("Значение границы запроса не освобождено", [&] { FreeValue(); });
}

// Does not free an earlier value, so it may run only while the limit owns none, as in the
// constructor.
void tLimit::AllocValue() {
  if ((flags_ & lfVirtual) != 0) return;
  size_ = 0;
  if (table_ != nullptr) return;
  size_ = SizeOfLimitValue(dataType_, spec_);
  value_ = new char[size_]();
}

// Whether table_ is set decides how value_ is read, as a list object or as plain bytes. It must
// therefore run before table_ changes. A virtual limit keeps its pointer, since the value belongs
// to someone else.
void tLimit::FreeValue() {
  if ((flags_ & lfVirtual) != 0) return;
  if (table_ != nullptr) {
    if (value_ != nullptr) FreeObject(static_cast<TObject*>(value_));
  } else {
    delete[] static_cast<char*>(value_);
  }
  value_ = nullptr;
}

// The size comes from the current data type, and SetDataType resizes nothing, so a change of both
// sets the type first. Unlike in the constructor, a low word of 0 is not replaced by the type's
// default length.
void tLimit::SetSpec(uint32_t spec) {
  if ((flags_ & lfVirtual) == 0 && table_ == nullptr) {
    const uint32_t size = SizeOfLimitValue(dataType_, spec);
    char* memory = new char[size]();
    if (value_ != nullptr) std::memcpy(memory, value_, std::min(size, size_));
    delete[] static_cast<char*>(value_);
    value_ = memory;
    size_ = size;
  }
  spec_ = spec;
}

void tLimit::ReplaceValue(uint32_t size) {
  if ((flags_ & lfVirtual) != 0 || table_ != nullptr) return;
  // Leaves value_ null, so a size of 0 results in a limit without a value, which SetUp then
  // reports through lfError.
  FreeValue();
  size_ = size;
  if (size > 0) value_ = new char[size]();
}

void tLimit::SetList(TObject* table, const std::string& fieldName, TObject* list) {
  // Has to come before table_ is set, or the old bytes would be freed as a list object. For the
  // same reason `list` must not be the list this limit already owns.
  FreeValue();
  table_ = table;
  fieldName_ = fieldName;
  dataType_ = indNone;
  size_ = 0;
  value_ = list;
}

bool tLimit::SetUp(tSetUpRec& /*rec*/) {
  // A virtual limit passes even with a null value_: parameter limits find their value only in
  // GetValueAddr, so an empty parameter is no set-up error.
  const bool ok = value_ != nullptr || (flags_ & lfVirtual) != 0;
  SetFlag(lfError, !ok);
  return ok;
}

void* tLimit::GetValueAddr() { return value_; }

std::string tLimit::GetValueAsString() {
  if ((flags_ & lfAbsent) != 0) return "";
  // The virtual call lets parameter and relative limits supply their current value here, so they
  // need no formatting of their own.
  const void* value = GetValueAddr();
  if (value == nullptr || table_ != nullptr) return "";
  std::string out;
  // The formatter is picked by type, and the high word of the spec goes to it as a separate
  // argument, while the low word is the length. Its output is converted from the OEM code page
  // before trimming.
  aTypeToStr[dataType_ & 0x7F](value, dataType_ == indDate ? 10 : 0, kLimitTextFlags, "",
                               static_cast<int32_t>(spec_ >> 16), out);
  return TrimSp(os::OemToAnsi(out));
}

// Needs a non-empty `text`, as AddMarker does. A value 5 after a letter adds #1, 5, #3. An empty
// value that is not a text adds only #1, because AddMarker drops the #3 that would follow it
// directly.
void tLimit::GetStrRepresentation(std::string& text) {
  AddMarker(text, kMark1);
  std::string value = GetValueAsString();
  // The cut comes before the quoting, so a long text still ends with its closing quote: quote, 40
  // bytes, cut mark, quote.
  if (value.size() > kMaxValueText) {
    value.resize(kMaxValueText);
    value += kCutMark;
  }
  if (dataType_ == indASCII) value = "'" + value + "'";
  text += value;
  AddMarker(text, kMark3);
}

void tLimit::GetEditParam(std::string& codes) { codes = TwoCodes(flags_, 0x08, 0x05); }

// A value-set limit is first built as virtual and without a value, so the constructor allocates no
// bytes for it; CopyBaseInto then supplies the list and the real flags. A plain copy carries
// lfError from the constructor until its own SetUp.
tLimit* tLimit::NewCopy() const {
  const bool plainValue = table_ == nullptr;
  return new tLimit(plainValue ? flags_ : (flags_ | lfVirtual), dataType_, spec_,
                    plainValue ? value_ : nullptr);
}

void tLimit::CopyBaseInto(tLimit& copy) const {
  copy.style_ = style_;
  copy.fieldName_ = fieldName_;
  copy.valueIsParam_ = valueIsParam_;
  if (table_ == nullptr) return;
  // A value-set limit: the copy references a referenced list and owns a
  // copy of an owned one, so that each list is freed exactly once.
  copy.flags_ |= lfVirtual;
  copy.table_ = table_;
  copy.size_ = 0;
  if ((flags_ & lfVirtual) != 0 || value_ == nullptr) {
    copy.value_ = value_;
    copy.flags_ = flags_;
    return;
  }
  // Taking over the flags afterwards removes the lfVirtual the copy was built with, and from then
  // on the copy frees its new list itself.
  copy.value_ = CopyList(static_cast<TObject*>(value_));
  copy.flags_ = flags_;
}

// NewCopy picks the class and CopyBaseInto adds the shared fields. The holder frees the unfinished
// copy if a step throws. ReCalc comes last because a relative limit gets its base only after its
// constructor has computed a first date.
tLimit* tLimit::CopyInstance() {
  Owned<tLimit> copy(NewCopy());
  CopyBaseInto(*copy);
  copy->ReCalc();
  return copy.release();
}

// ---- Parameters ----

taParamLimit::taParamLimit(uint16_t flags, const std::string& name)
    : tLimit(flags | lfVirtual, indNone, 0, nullptr), paramName_(name) {}

// Shows the parameter's name, not its value, so the text does not depend on SetUp. The markers are
// appended directly, so an empty `text` is allowed here.
void taParamLimit::GetStrRepresentation(std::string& text) {
  text += " параметра";
  text += kMark1;
  text += paramName_;
  text += kMark3;
}

tParamLimit::tParamLimit(uint16_t flags, const std::string& name) : taParamLimit(flags, name) {
  style_ = lmParam;
}

// lfError is raised first so that each early return leaves it set; the base SetUp clears it at the
// end. The record is only referenced and must stay alive as long as values are read through it.
bool tParamLimit::SetUp(tSetUpRec& rec) {
  paramRec_ = rec.ParamRec;
  SetFlag(lfError, true);
  if (paramRec_ == nullptr) return false;
  const int16_t n = paramRec_->FieldFromName(paramName_);
  if (n <= 0) return false;
  dataType_ = mdbapi::FieldType(paramRec_, n);
  spec_ = mdbapi::FieldSpec(paramRec_, n);
  return tLimit::SetUp(rec);
}

void* tParamLimit::GetValueAddr() {
  if (paramRec_ == nullptr) return nullptr;
  // The name is looked up on each call, so a changed ParamName takes effect at once, while the
  // type and spec stay those of the last SetUp.
  const int16_t n = paramRec_->FieldFromName(paramName_);
  if (n <= 0) return nullptr;
  if ((mdbapi::FieldFlag(paramRec_, n) & kFieldParamAlwaysFlag) == 0 &&
      mdbapi::FieldIsNull(paramRec_, n)) {
    return nullptr;
  }
  return mdbapi::FieldAddr(paramRec_, n);
}

void tParamLimit::GetEditParam(std::string& codes) { codes = TwoCodes(flags_, 0x08, 0x09); }

// Carries the record, type and spec over, so the copy can answer its value at once, though lfError
// stays set until its own SetUp.
tLimit* tParamLimit::NewCopy() const {
  auto* copy = new tParamLimit(flags_, paramName_);
  copy->paramRec_ = paramRec_;
  copy->dataType_ = dataType_;
  copy->spec_ = spec_;
  return copy;
}

tGParamLimit::tGParamLimit(uint16_t flags, const std::string& name) : taParamLimit(flags, name) {
  style_ = lmGParam;
}

bool tGParamLimit::SetUp(tSetUpRec& rec) {
  SetFlag(lfError, true);
  fieldInfo_ = rec.FieldInfo;
  if (!fieldInfo_) return false;
  if (fieldInfo_(kFiParamNumber, paramName_, 0) == 0) return false;
  dataType_ = static_cast<DataType>(fieldInfo_(kFiDataType, paramName_, 0) & 0x7F);
  // Kept pointer-wide until the type is known: for an ordinary type the answer is a format number,
  // for indNone it is the address of the set's table, which a cast to 32 bits could cut.
  const intptr_t spec = fieldInfo_(kFiSpec, paramName_, 0);
  if (dataType_ != indNone) {
    spec_ = static_cast<uint32_t>(spec);
  } else {
    table_ = reinterpret_cast<TObject*>(spec);
    if (table_ == nullptr || mdbapi::FieldNum(table_, fieldName_) <= 0) return false;
  }
  return tLimit::SetUp(rec);
}

// Nothing is cached: each call asks the method again, so the limit follows the parameter's current
// value. The address is never stored in value_ and never freed here.
void* tGParamLimit::GetValueAddr() {
  if (!fieldInfo_) return nullptr;
  return reinterpret_cast<void*>(fieldInfo_(kFiValueAddr, paramName_, 0));
}

void tGParamLimit::GetEditParam(std::string& codes) { codes = TwoCodes(flags_, 0x08, 0x0A); }

// table_ is copied too, so the copy of a set-valued parameter is still treated as a value-set
// limit before its next SetUp.
tLimit* tGParamLimit::NewCopy() const {
  auto* copy = new tGParamLimit(flags_, paramName_);
  copy->fieldInfo_ = fieldInfo_;
  copy->dataType_ = dataType_;
  copy->spec_ = spec_;
  copy->table_ = table_;
  return copy;
}

// ---- Relative dates ----

tRelLimit::tRelLimit(uint16_t flags, DataType type, bool fromStart, uint16_t period, uint16_t unit,
                     bool backward, tLimit* offset)
    : tLimit(flags, type, SizeOfLimitValue(type, 0), nullptr),
      period_(period),
      fromStart_(fromStart),
      offsetUnit_(unit),
      backward_(backward),
      offset_(offset) {
  style_ = lmRel;
  // No base is set yet, so this first date counts from today. A virtual limit has no memory for a
  // date and is skipped.
  if (value_ != nullptr) ReCalc();
}

tRelLimit::~tRelLimit() {
  LogFailureOf("Граница запроса не освобождена", [&] {
    if (base_ != nullptr) FreeObject(base_);
    if (offset_ != nullptr) FreeObject(offset_);
  });
}

tLimit* tRelLimit::GetSubLimit(int i) const {
  if (i == 0) return base_;
  if (i == 1) return offset_;
  return nullptr;
}

void tRelLimit::SetSublimit(int i, tLimit* limit) {
  if (i != 0 && i != 1) return;
  tLimit*& slot = i == 0 ? base_ : offset_;
  // Passing the limit that is already in the slot must not free it; ReCalc still runs, since its
  // value may have changed. A null `limit` empties the slot.
  if (slot != limit) {
    if (slot != nullptr) FreeObject(slot);
    slot = limit;
  }
  ReCalc();
}

// Both sub-limits must succeed, because a parameter used as base or offset finds its record or
// method only here. If one fails, lfError stays set on this limit as well.
bool tRelLimit::SetUp(tSetUpRec& rec) {
  SetFlag(lfError, true);
  if (offset_ != nullptr && !offset_->SetUp(rec)) return false;
  if (base_ != nullptr && !base_->SetUp(rec)) return false;
  return tLimit::SetUp(rec);
}

void* tRelLimit::GetValueAddr() {
  ReCalc();
  // ReCalc falls back to today for an empty base and to 0 for an empty offset. These tests keep
  // such a substitute date from being used as the value. A relative limit without an offset
  // therefore has no value at all.
  if (base_ != nullptr && base_->GetValueAddr() == nullptr) return nullptr;
  if (offset_ == nullptr || offset_->GetValueAddr() == nullptr) return nullptr;
  return value_;
}

// Works in a fixed order: take the base date or today, go back to the start of the period, move by
// the offset, then step to the period's end if asked. For the end of the month, one month back, 31
// March becomes 1 March, then 1 February, then the last day of February.
void tRelLimit::ReCalc() {
  if (base_ != nullptr) base_->ReCalc();
  if (offset_ != nullptr) offset_->ReCalc();
  int n = 0;
  if (offset_ != nullptr) {
    if (const void* v = offset_->GetValueAddr()) {
      // The cast restores the sign of the 16 stored bits: 0xFFFE is read as -2. With backward_
      // set, such an offset moves the date forward by 2.
      n = static_cast<int16_t>(DecodeFixed16(static_cast<const char*>(v)));
    }
  }
  if (backward_) n = -n;
  // Only dates are computed; for another type the stored value stays as it is.
  if (dataType_ != indDate || value_ == nullptr) return;
  SDate date = Today();
  if (base_ != nullptr) {
    if (const void* v = base_->GetValueAddr()) date = DecodeFixed16(static_cast<const char*>(v));
  }
  int d = 0;
  int m = 0;
  int y = 0;
  DateToDMY(date, d, m, y);
  switch (period_) {
    case rpYear:
      date = DMYtoDate(1, 1, y);
      break;
    case rpMonth:
      date = DMYtoDate(1, m, y);
      break;
    case rpQuarter:
      // Integer division finds the quarter's first month: for August (8 - 1) / 3 * 3 + 1 = 7,
      // July.
      date = DMYtoDate(1, (m - 1) / 3 * 3 + 1, y);
      break;
    case rpDecade:
      // The third decade takes in all days from 21 on, so the 31st goes back to the 21st.
      date = DMYtoDate(d <= 10 ? 1 : (d <= 20 ? 11 : 21), m, y);
      break;
    case rpWeek:
      // Goes back by the weekday's number, to the day that is numbered 0.
      date = static_cast<SDate>(date - DayOfWeekR(date));
      break;
    default:
      break;
  }
  switch (offsetUnit_) {
    case rpYear:
      date = IncDate(date, 0, 0, n);
      break;
    case rpMonth:
      date = IncDate(date, 0, n, 0);
      break;
    case rpDay:
      date = IncDate(date, n, 0, 0);
      break;
    case rpQuarter:
      date = IncDate(date, 0, 3 * n, 0);
      break;
    case rpDecade:
      date = IncDate(date, (n % 3) * 10, n / 3, 0);
      break;
    case rpWeek:
      date = IncDate(date, 7 * n, 0, 0);
      break;
    default:
      break;
  }
  // Done after the offset, so the end follows the length of the period reached, not of the one the
  // base date lies in.
  if (!fromStart_) {
    switch (period_) {
      case rpYear:
        date = IncDate(date, -1, 0, 1);
        break;
      case rpMonth:
        date = IncDate(date, -1, 1, 0);
        break;
      case rpDay:
        // For a day the end is the next day, whereas the other periods end on their own last day.
        date = IncDate(date, 1, 0, 0);
        break;
      case rpQuarter:
        date = IncDate(date, -1, 3, 0);
        break;
      case rpDecade:
        // The day is read again because d still holds the base date's day, from before the
        // alignment and the offset. From the 11th, 9 days lead to the 20th; from the 21st, a month
        // on and 21 days back lead to the month's last day.
        DateToDMY(date, d, m, y);
        date = d >= 21 ? IncDate(date, -21, 1, 0) : IncDate(date, 9, 0, 0);
        break;
      case rpWeek:
        date = IncDate(date, 6, 0, 0);
        break;
      default:
        break;
    }
  }
  EncodeFixed16(static_cast<char*>(value_), date);
}

// With constants the text is the date and, in brackets, how it comes about: the start of a month
// two months back reads as the date, then "(начало месяца -2 месяц(ев(а)))".
void tRelLimit::GetStrRepresentation(std::string& text) {
  ReCalc();
  auto* baseParam = dynamic_cast<taParamLimit*>(base_);
  auto* offsetParam = dynamic_cast<taParamLimit*>(offset_);
  // If the base or the offset is a parameter, no date is shown; the parameter's name stands in
  // square brackets instead, and a colon goes before the opening marker.
  const bool showDate = baseParam == nullptr && offsetParam == nullptr;
  std::string d;
  if (showDate) {
    d = GetValueAsString() + " (";
  } else {
    text += ":";
  }
  const char* periodPhrase = ReqString(1216 + period_ + (fromStart_ ? 0 : 6));
  if (base_ != nullptr) {
    // With a base, the day phrase "сегодня" would be wrong, so the start of a day shows the base
    // alone.
    if (period_ != rpDay) {
      d += std::string(periodPhrase) + " от ";
    } else if (!fromStart_) {
      d += "следующий день после ";
    }
    d += baseParam != nullptr ? "[" + baseParam->ParamName() + "]" : base_->GetValueAsString();
  } else {
    d += periodPhrase;
  }
  text += kMark1;
  text += d;
  const std::string unitWord = ReqString(1194 + offsetUnit_);
  if (offsetParam != nullptr) {
    text += std::string(backward_ ? " -" : " +") + "[" + offsetParam->ParamName() + "] " + unitWord;
  } else if (offset_ != nullptr && offset_->GetValueAddr() != nullptr) {
    int n = static_cast<int16_t>(DecodeFixed16(static_cast<const char*>(offset_->GetValueAddr())));
    if (backward_) n = -n;
    // std::to_string writes the minus itself, so only the plus is added; an offset of 0 is left
    // out together with its unit.
    if (n != 0) text += " " + std::string(n > 0 ? "+" : "") + std::to_string(n) + " " + unitWord;
  }
  if (showDate) text += ")";
  text += kMark3;
}

// The sub-limits are copied through CopyInstance, so each relative limit owns and frees its own.
// The holders free the first copy if making the second throws.
tLimit* tRelLimit::NewCopy() const {
  Owned<tLimit> offset(offset_ != nullptr ? offset_->CopyInstance() : nullptr);
  Owned<tLimit> base(base_ != nullptr ? base_->CopyInstance() : nullptr);
  auto* copy = new tRelLimit(flags_, dataType_, fromStart_, period_, offsetUnit_, backward_,
                             offset.release());
  copy->base_ = base.release();
  return copy;
}

// ---- Constructors ----

tLimit* NewVLimit(uint16_t flags, DataType type, uint32_t spec, const void* value) {
  return new tLimit(flags, type, spec, value);
}

tLimit* NewVSetLimit(uint16_t flags, TObject* table, const std::string& fieldName, TObject* list) {
  // Built as virtual so that no bytes are allocated and SetList finds nothing to free. SetFlags
  // then replaces the flags, which makes the limit the owner of the list unless the caller passed
  // lfVirtual.
  auto* limit = new tLimit(lfVirtual, indLongInt, 0, nullptr);
  limit->SetList(table, fieldName, list);
  limit->SetFlags(flags | lfError);
  return limit;
}

tLimit* NewPLimit(uint16_t flags, const std::string& name) { return new tParamLimit(flags, name); }

tLimit* NewGPLimit(uint16_t flags, const std::string& name) {
  return new tGParamLimit(flags, name);
}

tLimit* NewGPSetLimit(uint16_t flags, const std::string& fieldName, const std::string& name) {
  auto* limit = new tGParamLimit(flags, name);
  // Must be set before SetUp, which looks this field up in the parameter's table.
  limit->SetFieldName(fieldName);
  return limit;
}

// The sign is split off: an amount of -3 is stored as 3 with backward set, and ReCalc turns it
// into -3 again. The offset limit copies the local bytes, so they may go out of scope.
tLimit* NewRLimit(uint16_t flags, bool fromStart, uint16_t period, uint16_t unit, int16_t amount) {
  char value[2];
  EncodeFixed16(value, static_cast<uint16_t>(amount < 0 ? -amount : amount));
  Owned<tLimit> offset(new tLimit(0, indInteger, 0, value));
  return new tRelLimit(flags, indDate, fromStart, period, unit, amount <= 0, offset.release());
}

// The offset has no record until SetUp, so the date computed at construction uses an offset of 0
// and GetValueAddr answers nullptr until then.
tLimit* NewPRLimit(uint16_t flags, bool fromStart, uint16_t period, uint16_t unit, bool backward,
                   const std::string& name) {
  Owned<tLimit> offset(new tParamLimit(0, name));
  return new tRelLimit(flags, indDate, fromStart, period, unit, backward, offset.release());
}

// As with a request parameter, the offset counts as empty until SetUp hands it the
// field-information method.
tLimit* NewGPRLimit(uint16_t flags, bool fromStart, uint16_t period, uint16_t unit, bool backward,
                    const std::string& name) {
  Owned<tLimit> offset(new tGParamLimit(0, name));
  return new tRelLimit(flags, indDate, fromStart, period, unit, backward, offset.release());
}
