// The filtering of the field-comparison kind: the filter record of one
// apply (the compare routine, the operation, the effective difference),
// the per-record routines, and the filtering of one table or through links.
// Integer operands are read by their type as signed 64-bit values, so that
// negative short fields and large integers compare by their value.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/dates/date_arith.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/arifm_op.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/record_req_links.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_kind.h"
#include "dblayer/requests/user_req.h"
#include "platform/rtl/coding.h"

namespace {

using H = tRecordRequestHnd;

// A slot's value and whether it came from a parameter flagged not-null.
struct tSlotValue {
  // Stays 0 when a global parameter has no value address; Prepare may then treat the difference as
  // not given.
  long double Value = 0;
  bool Param = false;
  // Lets a parameter value of 0 count as a real difference of 0.
  bool NotNull = false;
};

// A value of `type` at `bytes` as a number of class `wanted`.
long double NumberOf(const char* bytes, DataType type) {
  switch (GetTypeClass(type)) {
    case tcInteger:
      return static_cast<long double>(ArifmOp::Long(bytes, type));
    case tcReal:
      return ArifmOp::Ext(bytes, type);
    case tcDate:
      return DecodeFixed16(bytes);
    default:  // times and others: signed 32 bits
      return static_cast<int32_t>(DecodeFixed32(bytes));
  }
}

// Returns false when the parameter cannot be found, is too long for the local buffer or, for a
// global, has an unsuitable class. Prepare then fails and with it the whole apply.
bool ReadSlot(H& h, int slot, TypeClass wanted, tSlotValue& out) {
  const uint8_t from = h.ParamType[slot - 1];
  const std::string& name = h.ParamName[slot - 1];
  if (from == H::ptConst) {
    if (h.CompareType == tcReal && slot == 1) {
      out.Value = h.vReal;
    } else {
      const int32_t constants[4] = {h.vYears, h.vMonths, h.vDays, h.vTime};
      // Time differences live in vTime although they use slot 1. Otherwise the slot number selects
      // the constant, and slot 1 is also the integer difference.
      out.Value = h.CompareType == tcTime && slot == 1 ? h.vTime : constants[slot - 1];
    }
    return true;
  }
  out.Param = true;
  char bytes[16] = {};
  if (from == H::ptParamRec) {
    tIARecord* params = h.Req->GetParamRec();
    const int16_t n = params != nullptr ? params->FieldFromName(name) : -1;
    // The length is tested before GetField writes, because `bytes` holds 16 bytes.
    if (n < 1 || params->FieldLen(n) > sizeof bytes) return false;
    params->GetField(n, bytes);
    out.Value = NumberOf(bytes, params->FieldType(n));
    out.NotNull = (params->FieldSpecific(n) & kParamNotNullFlag) != 0;
    return true;
  }
  tRootReq* root = h.Req->GetRoot();
  if (root == nullptr || !root->FieldInfo()) return false;
  const tFieldInfoMethod& info = root->FieldInfo();
  const auto type = static_cast<DataType>(info(kFiDataType, name, 0));
  const TypeClass c = GetTypeClass(type);
  // Same widening as in SlotMask: an integer global may serve a real difference, but a real one
  // does not serve an integer difference.
  if (c != wanted && !(wanted == tcReal && c == tcInteger)) return false;
  const auto* address = reinterpret_cast<const char*>(info(kFiValueAddr, name, 0));
  if (address != nullptr) {
    // Copies at most 16 bytes into the zeroed buffer, so a shorter value is followed by NULs.
    std::memcpy(bytes, address, std::min<size_t>(LenArray[type & 0x7F], sizeof bytes));
    out.Value = NumberOf(bytes, type);
  }
  out.NotNull = (static_cast<uint32_t>(info(kFiParamFlags, name, 0)) & kParamNotNullFlag) != 0;
  return true;
}

// Whether a distance d meets the difference condition against D.
bool DistanceMeets(uint8_t diff, long double d, long double limit) {
  switch (diff) {
    case H::dtEqual: return d == limit;
    case H::dtAtLeast: return d >= limit;
    case H::dtAtMost: return d <= limit;
    default: return true;
  }
}

}  // namespace

int CompareRecordFilter::Keep(tIARecord* record) {
  tOperandValues v;
  const int used = Type == tcDateTime ? 4 : 2;
  for (int n = 0; n < used; ++n) {
    std::vector<char>& buffer = Buffers[n];
    // The buffers are reused for each record; clearing them keeps bytes of the previous record out
    // of the comparison.
    std::fill(buffer.begin(), buffer.end(), '\0');
    record->GetField(static_cast<int16_t>(n + 1), buffer.data());
    v.Type[n] = record->FieldType(static_cast<int16_t>(n + 1));
    v.Bytes[n] = buffer.data();
    v.Size[n] = record->FieldLen(static_cast<int16_t>(n + 1));
  }
  return KeepValues(v);
}

int CompareRecordFilter::KeepValues(const tOperandValues& v) const {
  switch (Type) {
    case tcInteger:
    case tcReal:
    case tcTime: {
      const long double x = NumberOf(v.Bytes[0], static_cast<DataType>(v.Type[0]));
      const long double y = NumberOf(v.Bytes[1], static_cast<DataType>(v.Type[1]));
      // The distance is taken in the direction of the operation, so it is not negative when the
      // order holds. With x = 5, y = 8 and opLt it is 3, which meets "at least 2" but not "at most
      // 2".
      return KeepOrdered(x <=> y, Op == H::opLt || Op == H::opLe ? y - x : x - y);
    }
    case tcDate:
    case tcDateTime: {
      tMoment x{DecodeFixed16(v.Bytes[0]), 0};
      tMoment y{DecodeFixed16(v.Bytes[1]), 0};
      if (Type == tcDateTime) {
        x.Time = static_cast<int32_t>(DecodeFixed32(v.Bytes[2]));
        y.Time = static_cast<int32_t>(DecodeFixed32(v.Bytes[3]));
      }
      return KeepMoments(x <=> y, x, y);
    }
    case tcRecordId: {
      // Both buffers are at least 16 bytes and zero-filled, and Prepare has required equal field
      // lengths, so the bytes compared past the field are equal NULs. The last byte is left out.
      const int c = std::memcmp(v.Bytes[0], v.Bytes[1], std::min(Buffers[0].size(), Buffers[1].size()) - 1);
      return KeepOrdered(c <=> 0, 0);
    }
    default: {
      const std::string x = TextOf(v.Type[0], v.Bytes[0], v.Size[0]);
      const std::string y = TextOf(v.Type[1], v.Bytes[1], v.Size[1]);
      return KeepOrdered(x.compare(y) <=> 0, 0);
    }
  }
}

// Makes the stored forms comparable with each other, so a text field of one type can be compared
// with one of another.
std::string CompareRecordFilter::TextOf(uint8_t type, const char* bytes, size_t size) {
  switch (BaseType(type)) {
    case indChar:
      return std::string(1, bytes[0]);
    case indStr: {
      // The first byte is the length, capped by the room behind it: with a size of 6 and a length
      // byte of 9, five characters are taken. Blanks are trimmed at both ends here, but only at
      // the end for indASCII.
      std::string text(bytes + 1, std::min<size_t>(static_cast<uint8_t>(bytes[0]), size > 0 ? size - 1 : 0));
      const size_t first = text.find_first_not_of(' ');
      const size_t last = text.find_last_not_of(' ');
      return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }
    case indASCII: {
      std::string text(bytes, strnlen(bytes, size));
      const size_t last = text.find_last_not_of(' ');
      return last == std::string::npos ? std::string() : text.substr(0, last + 1);
    }
    default:  // codes: their bytes, which keep the codes' order
      return std::string(bytes, size);
  }
}

// The order is partial because reals may be NaN. An unordered pair fails every test against 0
// except opNe, which keeps the record.
int CompareRecordFilter::KeepOrdered(std::partial_ordering order, long double distance) const {
  switch (Op) {
    case H::opEq: return order == 0;
    case H::opNe: return order != 0;
    case H::opLt: return order < 0 && DistanceMeets(Diff, distance, Difference);
    // Equal values have distance 0, so only an upper bound makes sense here; Correct has already
    // turned the other difference types into dtAtMost or dtNone.
    case H::opLe: return order <= 0 && (Diff == H::dtNone || (Diff == H::dtAtMost && distance <= Difference));
    case H::opGt: return order > 0 && DistanceMeets(Diff, distance, Difference);
    case H::opGe: return order >= 0 && (Diff == H::dtNone || (Diff == H::dtAtMost && distance <= Difference));
    default: return 0;
  }
}

// Months and years have no fixed length in days, so no distance is computed. Instead x is shifted
// by the difference and y compared with the result: for opLt, x = 10 January and "at most 1
// month", y is kept up to 10 February.
int CompareRecordFilter::KeepMoments(std::strong_ordering order, tMoment x, tMoment y) const {
  const bool forward = Op == H::opLt || Op == H::opLe;
  switch (Op) {
    case H::opEq: return order == 0;
    case H::opNe: return order != 0;
    case H::opLt:
    case H::opGt:
      if (forward ? order >= 0 : order <= 0) return 0;
      if (Diff == H::dtNone) return 1;
      break;
    case H::opLe:
    case H::opGe:
      if (forward ? order > 0 : order < 0) return 0;
      if (Diff == H::dtNone) return 1;
      if (Diff != H::dtAtMost) return 0;
      break;
    default: return 0;
  }
  // The point X shifted by the difference: forward for "меньше", back for
  // "больше"; Y is then compared with it.
  const int sign = forward ? 1 : -1;
  tMoment p{IncDate(static_cast<SDate>(x.Date), sign * Days, sign * Months, sign * Years), x.Time};
  if (Type == tcDateTime) {
    p.Time += sign * static_cast<int64_t>(Seconds);
    // Carries a time outside 0 to 86399 into the date. 80000 + 10000 = 90000 gives one day more
    // and time 3600.
    if (p.Time > 86399) {
      p.Date = IncDate(static_cast<SDate>(p.Date), static_cast<int>(p.Time / 86400), 0, 0);
      p.Time %= 86400;
    } else if (p.Time < 0) {
      // Rounds up to whole days so that the time ends at 0 or above. 1000 - 90000 = -89000 gives
      // back = 2, and the time becomes -89000 + 172800 = 83800.
      const int64_t back = (-p.Time + 86399) / 86400;
      p.Date = IncDate(static_cast<SDate>(p.Date), static_cast<int>(-back), 0, 0);
      p.Time += back * 86400;
    }
  }
  switch (Diff) {
    case H::dtEqual: return y == p;
    // The direction turns with the operation: after a shift back, being further away means being
    // earlier than p.
    case H::dtAtLeast: return forward ? y >= p : y <= p;
    default: return forward ? y <= p : y >= p;  // dtAtMost
  }
}

namespace {

bool Kept(void* data, tIARecord* record) { return static_cast<CompareRecordFilter*>(data)->Keep(record) == 1; }

// The filter record of one apply; false when a parameter cannot be read
// or an operand has no length.
bool Prepare(H& h, CompareRecordFilter& f) {
  f.Type = h.CompareType;
  f.Op = h.Operation;
  f.Diff = h.DifferenceType;
  switch (h.CompareType) {
    case tcInteger:
    case tcReal:
    case tcTime: {
      if (f.Diff == H::dtNone) break;
      tSlotValue v;
      if (!ReadSlot(h, 1, static_cast<TypeClass>(h.CompareType), v)) return false;
      // An unset parameter reads as 0, so 0 from a parameter without the not-null flag drops the
      // condition. A constant 0 is still applied.
      if (v.Param && v.Value == 0 && !v.NotNull) f.Diff = H::dtNone;
      f.Difference = v.Value;
      break;
    }
    case tcDate:
    case tcDateTime: {
      if (f.Diff == H::dtNone) break;
      const int slots = h.CompareType == tcDateTime ? 4 : 3;
      // The fourth value stays 0 for a plain date, so Seconds is 0 as well.
      tSlotValue v[4];
      bool anyParam = false, allZero = true, anyNotNull = false;
      for (int s = 1; s <= slots; ++s) {
        if (!ReadSlot(h, s, s == 4 ? tcTime : tcInteger, v[s - 1])) return false;
        anyParam = anyParam || v[s - 1].Param;
        allZero = allZero && v[s - 1].Value == 0;
        anyNotNull = anyNotNull || (v[s - 1].Param && v[s - 1].NotNull);
      }
      // The same rule for the slots together: parameters giving 0 years, 0 months and 5 days still
      // form a condition, because one part is not zero.
      if (anyParam && allZero && !anyNotNull) f.Diff = H::dtNone;
      f.Years = static_cast<int32_t>(v[0].Value);
      f.Months = static_cast<int32_t>(v[1].Value);
      f.Days = static_cast<int32_t>(v[2].Value);
      f.Seconds = static_cast<int32_t>(v[3].Value);
      break;
    }
    case tcRecordId:
      if (h.OperandLen(1) != h.OperandLen(2)) {
        throw ELog(EError("Ошибка сравнения полей. Не могу сравнить поля типа идентификатор записи разной длины."), 1);
      }
      break;
    default:
      break;
  }
  // A single character counts as two bytes whatever length the descriptor gives, so it passes the
  // zero test below.
  const auto length = [&](int slot) -> size_t { return h.OperandType(slot) == indChar ? 2 : h.OperandLen(slot); };
  if (length(1) == 0 || length(2) == 0) return false;
  // Numbers, dates and times read up to 10 bytes.
  for (int s = 1; s <= 4; ++s) f.Buffers[s - 1].assign(std::max(length(s), size_t{15}) + 1, '\0');
  return true;
}

int UsedOperands(const H& h) { return h.CompareType == tcDateTime ? 4 : 2; }

// Every used operand a field of the request's own table.
bool FilterOneTable(H& h, CompareRecordFilter& f, tMAB* work) {
  const int used = UsedOperands(h);
  int16_t fields[4] = {};
  for (int s = 1; s <= used; ++s) fields[s - 1] = h.Operand(s)->Items.back().DstField;
  // A field compared with itself needs no scan: for the operations that include equality the set
  // stays as it is, for the others it is emptied. Date-time requires both the date and the time
  // pair to match.
  const bool same = fields[0] == fields[1] && (used == 2 || fields[2] == fields[3]);
  if (same) {
    if (h.Operation == H::opEq || h.Operation == H::opLe || h.Operation == H::opGe) return true;
    mdbapi::MakeEmpty(work);
    return true;
  }
  // The order of `fields` is the contract with Keep, which reads operand n as field n of the
  // record it is handed. `f` is passed by address and must live until the selection ends.
  return mdbapi::gSelect(work, opAnd, slUserRequest, static_cast<int16_t>(used), fields,
                         reinterpret_cast<const void*>(&Kept), &f) != nullptr;
}

}  // namespace

bool ApplyRecordRequest(H& h, tUserReqApplyData& data) {
  if (h.CompareType == 0) return false;
  tMAB* const incoming = data.Result;
  Owned<tMAB> aside;
  if (!KindWorkingSet(h.Req, data.Result, aside)) return false;
  const int used = UsedOperands(h);
  bool missing = false;
  bool oneTable = true;
  for (int s = 1; s <= used; ++s) {
    const tTransferInfo* path = h.Operand(s);
    if (path == nullptr || h.OperandType(s) == indNone) missing = true;
    // A path of more than one step leaves the request's table, and one such operand sends the
    // whole comparison through the links.
    if (path != nullptr && path->Items.size() > 1) oneTable = false;
  }
  bool ok = true;
  // Without a usable operand no filtering takes place, yet the apply still succeeds and is marked
  // as done.
  if (!missing) {
    CompareRecordFilter f;
    try {
      // Prepare must come first: it sizes the buffers and settles the effective difference that
      // both ways of filtering use.
      ok = Prepare(h, f) && (oneTable ? FilterOneTable(h, f, data.Result) : FilterThroughLinks(h, f, data.Result));
    } catch (...) {
      // The caller still holds the incoming set: only a fresh one is ours.
      if (data.Result != incoming) FreeObject(data.Result);
      // The caller gets its own set back before the exception goes on, and `aside` gives up its
      // pointer so that unwinding does not free it.
      data.Result = incoming;
      (void)aside.release();
      throw;
    }
  }
  ok = ok && KindUniteAside(data.Result, aside);
  data.Applied = true;
  // On failure the result is freed and set to null, so the caller is not left with a partly
  // filtered set.
  if (!ok) {
    FreeObject(data.Result);
    data.Result = nullptr;
  }
  return ok;
}
