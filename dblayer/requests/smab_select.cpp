// Selections of result sets: conditions of the request model turned into
// engine searches, transfers and filters.
#include <algorithm>
#include <cstring>
#include <string>

#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/result_holder.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/masks/str_search.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/text_compare.h"

namespace {

// Compared through AnsiSameText, so a field name that differs from it in letter case alone still
// counts.
constexpr const char* kCodeLevelName = "СБК";
// Layout flags of the mask test's value text.
constexpr uint32_t kMaskTextFlags = 136;
// The search code of the caller's filter.
constexpr int16_t kUserFilterCode = 15;

// The odd kinds leave the code itself out (bounds excluded), the even ones
// take it in (bounds included).
RequestType RangeKind(RequestType type) {
  return (type == slCodeAll || type == slCodeLeaf || type == slCodeVassal) ? slBetween : slInRange;
}

// The code held by `value`: at most `length` bytes, ended by a NUL.
std::string CodeOf(const void* value, int32_t length) {
  // The scan stops at `length`, so a stored code that fills its field without a closing NUL is not
  // read past its end.
  const auto* p = static_cast<const char*>(value);
  return std::string(p, strnlen(p, static_cast<size_t>(std::max(length, 0))));
}

// The code followed by characters 255 up to `length` characters.
std::string PadTo(const std::string& code, size_t length) {
  std::string out = code;
  if (out.size() < length) out.append(length - out.size(), '\xFF');
  return out;
}

// The "СБК" companion of code field `field`: the first field after it and
// before the next code field with that name; -1 when there is none.
int16_t CodeLevelField(TObject* descr, int16_t field) {
  const int count = mdbapi::FieldCount(descr);
  for (int k = field + 1; k <= count; ++k) {
    if (mdbapi::FieldType(descr, k) == indCode) break;
    if (AnsiSameText(mdbapi::FieldName(descr, k), kCodeLevelName)) return static_cast<int16_t>(k);
  }
  return -1;
}

// Code selections keep at most len + 1 characters of the code: the
// character after them must be the NUL.
struct tShortCodeTest {
  // Zero-based, the code's length + 1. For code "12" it is 3: "123" has its NUL there and stays,
  // "1234" has '4' there and goes.
  int32_t position;
  static int32_t Test(void* self, const void* value) {
    const auto* t = static_cast<tShortCodeTest*>(self);
    return static_cast<const char*>(value)[t->position] == '\0' ? 1 : 0;
  }
};

// Engine callback for masks on values that are not text: the raw value is formatted first, then
// matched. `mask` is borrowed, so its owner must outlive the search.
struct tMaskFilter {
  tMaskTest* mask;
  TTypeToStrProc format;
  uint16_t width;
  int32_t spec;
  static int32_t Test(void* self, const void* value) {
    const auto* f = static_cast<tMaskFilter*>(self);
    std::string text;
    f->format(value, f->width, kMaskTextFlags, "", f->spec, text);
    return f->mask->TestCharData(text.data(), static_cast<int>(text.size()));
  }
};

// The caller's test over a partial record laid over each row.
struct tFilterProcData {
  Owned<tIARecord> record;
  tUserRecordTest test;
  void* data;
  static int32_t Test(void* self, const void* row) {
    auto* d = static_cast<tFilterProcData*>(self);
    // One record serves all rows, so the caller's test must not rely on its values after it
    // returns.
    d->record->SetData(const_cast<char*>(static_cast<const char*>(row)));
    return d->test(d->data, d->record.get()) ? 1 : 0;
  }
};

}  // namespace

std::string SearchValue(std::string text, int32_t length) {
  // "12" becomes 3 bytes for a field of 2 and 5 bytes for a field of 5; a text longer than the
  // field is not cut.
  text.resize(std::max(text.size() + 1, static_cast<size_t>(std::max(length, 0))), '\0');
  return text;
}

// An AND on a set with a result is searched inside that result, so what is found is already the
// combination and is moved on as it is. Other operations, and AND on a set that stands for all
// records, search the whole table and leave the combining to MakelOperation. This set's result is
// not replaced before MakeNewObject, so an engine failure raised earlier leaves it as it was.
trMAB* tMAB::DirectSearch(lOperation op, RequestType type, int16_t field, const void* value1,
                          const void* value2) {
  const int32_t b = op & 3;
  const bool whole = !(b == opAnd && result_ != nullptr);
  const int16_t code = type == slUserRequest ? kUserFilterCode : static_cast<int16_t>(type);
  tResultHolder found;
  SetError(ksSearch(result_, found.Ref(), table_, field, code, value1, value2, whole));
  tResultHolder outcome;
  if (whole) {
    MakelOperation(outcome.Ref(), op, found.Ref());
  } else {
    outcome.Ref() = found.Release();
  }
  return MakeNewObject(op, outcome.Ref());
}

trMAB* tMAB::Select(lOperation op, RequestType type, int16_t field, const void* value1,
                    const void* value2) {
  switch (type) {
    case slCodeAll:
    case slRootAll:
      return SelectBranch(op, type, field, value1);
    case slCodeLeaf:
    case slRootLeaf:
      return SelectLeaves(op, type, field, value1);
    case slCodeVassal:
    case slRootVassal:
      return SelectVassals(op, type, field, value1);
    case slEntryInList:
    case slNotEntryInList:
    case slDistinct:
      return gSelect(op, type, 1, &field, value1, value2);
    case slMin:
    case slMax: {
      std::vector<char> extreme(static_cast<size_t>(std::max(FieldLength(field), 10)) + 1, 0);
      // The extreme is taken over this set, but the equality search follows `op`: with opOr it
      // finds the records of the whole table that hold the value. The buffer has room for the
      // 10-byte answer, and one zero byte more closes a text that fills its field.
      FieldFun(field, type == slMin ? fMinimum : fMaximum, extreme.data());
      return DirectSearch(op, slEqual, field, extreme.data(), nullptr);
    }
    case slWildCard:
    case slWildCase: {
      const DataType t = mdbapi::FieldType(Master(), field);
      if (t != indASCII && t != indMemo) return SelectMask(op, type, field, value1);
      return DirectSearch(op, type, field, value1, value2);
    }
    default:
      return DirectSearch(op, type, field, value1, value2);
  }
}

// A branch is one range of the ordered codes. Code "12" in a field of 4 runs from "12" and two
// NULs to "12" and four characters 255, so "1207" lies inside and "13" above. The lower bound is
// the code itself, which is why excluding the bounds leaves it out.
trMAB* tMAB::SelectBranch(lOperation op, RequestType type, int16_t field, const void* value) {
  const int32_t length = FieldLength(field);
  const std::string code = CodeOf(value, length);
  std::string high = code;
  high.append(
      static_cast<size_t>(std::min<int32_t>(length, 256 - static_cast<int32_t>(code.size()))),
      '\xFF');
  const std::string low = SearchValue(code, length);
  high = SearchValue(high, length);
  return DirectSearch(op, RangeKind(type), field, low.data(), high.data());
}

// Finds the wanted codes in `aux`, then brings them back to this set. `aux` is narrowed in place,
// first to the code's range and then by level, so the caller must pass a set it can give up. A
// code that fills its field skips the level step, and without a level field the range alone
// decides.
trMAB* tMAB::SelectThroughTable(lOperation op, RequestType type, int16_t field,
                                const std::string& code, tMAB& aux) {
  TObject* descr = aux.Master();
  const auto num =
      static_cast<int16_t>(mdbapi::FieldNum(descr, mdbapi::FieldClass(Master(), field)));
  const auto n = static_cast<size_t>(aux.FieldLength(num));
  const std::string low = SearchValue(code, static_cast<int32_t>(n));
  const std::string high = SearchValue(PadTo(code, n), static_cast<int32_t>(n));
  aux.Select(opAnd, RangeKind(type), num, low.data(), high.data());
  if (code.size() < n) {
    const auto len = static_cast<int64_t>(code.size());
    // The levels from lo to hi are dropped. For code "12" slCodeLeaf drops 128 to 253, while
    // slRootLeaf stops at 252 and so keeps 253. The vassal kinds drop 4 to 251, which keeps levels
    // up to 3 and from 252 on.
    int64_t lo = 128, hi = 255 - len;
    if (type == slRootLeaf) hi = 254 - len;
    if (type == slCodeVassal || type == slRootVassal) lo = len + 2, hi = 253 - len;
    const int16_t level = CodeLevelField(descr, num);
    if (level > 0) aux.SelectLevelOutside(level, lo, hi);
  }
  // With this flag the records of `aux` are combined directly, as records of this set's own table;
  // otherwise Transfer matches them by the code's value.
  if ((mdbapi::FieldFlag(Master(), field) & 0x8000u) != 0) return LogicOper(op, &aux);
  return Transfer(op, field, num, aux);
}

TSubSchema* tMAB::CodeTable(int16_t field) {
  return mdbapi::GetRefTableDescr(mdbapi::GetOwnDataBase(Master()),
                                  mdbapi::FieldClass(Master(), field));
}

trMAB* tMAB::SelectLeaves(lOperation op, RequestType type, int16_t field, const void* value) {
  const std::string code = CodeOf(value, FieldLength(field));
  Owned<tMAB> aux;
  // With a level field in the set's own table, `aux` is a fresh set of all that table's records;
  // without one the table of the codes is searched. `aux` is freed on return, once its records
  // have been combined.
  if (CodeLevelField(Master(), field) < 0) {
    aux.reset(mdbapi::GetRecRelTable(CodeTable(field)));
  } else {
    aux.reset(new tMAB(nullptr, table_, Master()));
  }
  return SelectThroughTable(op, type, field, code, *aux);
}

trMAB* tMAB::SelectVassals(lOperation op, RequestType type, int16_t field, const void* value) {
  const int32_t length = FieldLength(field);
  const std::string code = CodeOf(value, length);
  const int16_t level = CodeLevelField(Master(), field);
  if (level < 0) {
    TSubSchema* codes = CodeTable(field);
    if (codes != nullptr) {
      Owned<tMAB> aux(mdbapi::GetRecRelTable(codes));
      return SelectThroughTable(op, type, field, code, *aux);
    }
  }
  // opAnd can narrow this set in place. The other operations build the branch in a new set (opOr,
  // 2, becomes opNewOr, 6), because this set is still needed for the combination at the end.
  const lOperation op2 = op == opAnd ? opAnd : static_cast<lOperation>(op | 4);
  auto* s = static_cast<tMAB*>(SelectBranch(op2, type, field, code.c_str()));
  const auto len = static_cast<int32_t>(code.size());
  // With fewer than two characters left after the code nothing deeper than a direct subordinate
  // fits: "12" in a field of 3 admits "123" at most. The condition also keeps position len + 1
  // inside the field.
  if (length >= 2 && length - 2 >= len) {
    if (level > 0) {
      s->SelectLevelOutside(level, len + 2, 253 - len);
    } else {
      tShortCodeTest test{len + 1};
      s->Select(opAnd, slUserRequest, field, reinterpret_cast<const void*>(&tShortCodeTest::Test),
                &test);
    }
  }
  if (op >= opNewNot) {
    s->LogicOper(static_cast<lOperation>(op & 3), this);
    return s;
  }
  // opAnd worked on the receiver itself, which must not reach the Owned below: that would free it.
  if (s == this) return this;
  Owned<tMAB> owned(s);
  return LogicOper(op, s);
}

trMAB* tMAB::SelectMask(lOperation op, RequestType type, int16_t field, const void* value) {
  const DataType t = mdbapi::FieldType(Master(), field);
  const auto width =
      static_cast<uint16_t>(t == indDate ? 10 : mdbapi::FieldVLength(Master(), field));
  std::string text(static_cast<const char*>(value));
  Owned<tMaskTest> mask = CreateTestMask(text);
  mask->Prepare(text, width, type == slWildCase ? 1 : 0);
  // A mask with a fixed prefix still has to be compared value by value, so the shortcut needs an
  // empty one.
  if (mask->AllMatch && mask->Prefix.empty()) {
    // Every value's text matches: every record of the table.
    const int32_t zero = 0;
    return DirectSearch(op, slGreat, 0, &zero, nullptr);
  }
  tMaskFilter filter{mask.get(), aTypeToStr[t], width,
                     static_cast<int32_t>(mdbapi::FieldSpec(Master(), field) >> 16)};
  return DirectSearch(op, slUserRequest, field, reinterpret_cast<const void*>(&tMaskFilter::Test),
                      &filter);
}

trMAB* tMAB::gSelect(lOperation op, RequestType type, int16_t count, const int16_t* fields,
                     const void* value1, const void* value2) {
  if (type != slEntryInList && type != slNotEntryInList && type != slDistinct &&
      type != slUserRequest) {
    return nullptr;
  }
  if (type == slUserRequest && count == 1) {
    tFilterProcData data{Owned<tIARecord>(BuildRec(fields, count)),
                         reinterpret_cast<tUserRecordTest>(const_cast<void*>(value1)),
                         const_cast<void*>(value2)};
    return Select(op, slUserRequest, fields[0],
                  reinterpret_cast<const void*>(&tFilterProcData::Test), &data);
  }
  const int32_t b = op & 3;
  tResultHolder base;
  // The base decides what is counted. A value held by two records of the table, one of them in
  // this set, occurs once for opAnd on a set with a result and twice for opOr.
  if (b == opAnd && result_ != nullptr) {
    SetError(ksCopyResults(base.Ref(), result_));
  } else {
    SelectAll(table_, base.Ref());
  }
  std::vector<tColNum> cols(fields, fields + std::max<int16_t>(count, 0));
  const auto high = static_cast<int32_t>(cols.size()) - 1;
  tResultHolder found;
  if (type == slDistinct) {
    SetError(ksDistinctResults(found.Ref(), base.Get(), cols.data(), high));
  } else if (type == slUserRequest) {
    tFilterProcData data{Owned<tIARecord>(BuildRec(fields, count)),
                         reinterpret_cast<tUserRecordTest>(const_cast<void*>(value1)),
                         const_cast<void*>(value2)};
    std::vector<int32_t> numbers(fields, fields + count);
    tFilterMethod filter;
    FilterMethod(&tFilterProcData::Test, &data, filter);
    SetError(ksFilterRecords(found.Ref(), base.Get(), numbers.data(), high, filter));
  } else {
    int32_t lo = 1, hi = 0;
    std::memcpy(&lo, value1, sizeof lo);
    std::memcpy(&hi, value2, sizeof hi);
    // A combination that is present occurs at least once, so a lower count of 0 means 1. Counts 0
    // and 0 thus give lo 1 above hi 0, and no record qualifies.
    lo = std::max(lo, 1);
    if (hi < lo) {
      // At the base's snapshot, so that it combines with the receiver.
      const tKsResult photo = base.Get();
      SetError(ksCreateEmptyMAB(found.Ref(), nullptr, 0, &table_, 1, &photo, 1, true));
    } else {
      SetError(ksDistinctResultsByCount(found.Ref(), base.Get(), cols.data(), high, lo, hi));
    }
    if (type == slNotEntryInList) {
      tResultHolder complement;
      // For opAnd the combination below holds this complement to the receiver's records.
      SetError(ksNotResults(complement.Ref(), found.Get()));
      ksClearResults(found.Ref());
      found.Ref() = complement.Release();
    }
  }
  tResultHolder outcome;
  MakelOperation(outcome.Ref(), op, found.Ref());
  return MakeNewObject(op, outcome.Ref());
}

void tMAB::SelectLevelOutside(int16_t level, int64_t lo, int64_t hi) {
  // Little-endian in 8 bytes: the engine reads the field's own width of it.
  char low[8], high[8];
  // 253 is written as FD and seven zero bytes, so a one-byte level field still reads 253.
  EncodeFixed64(low, static_cast<uint64_t>(lo));
  EncodeFixed64(high, static_cast<uint64_t>(hi));
  Select(opAnd, slNotInRange, level, low, high);
}

tIARecord* taMAB::BuildRec(const int16_t* fields, int16_t count) {
  return mdbapi::CreatePartDBRec(Master(), fields, count);
}
