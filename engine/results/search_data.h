// tSearchData: a search condition on one element of a table. A condition
// code with one or two values becomes a value range that an index can be
// searched by (Type, Value1, Value2) and a filter that tells for any value of
// the element whether it satisfies the condition.
//
// Codes (x the element's value, A and B the two values, compared by the
// element's compare method):
//   1 A < x < B      2 x = A        3 x > A        4 x >= A
//   5 A <= x <= B    6 x < A        7 x <= A       8 not (A < x < B)
//   9 x <> A         10 as 7        11 not (A <= x <= B)   12 as 4
//   13 x matches the search mask A (character keys; lib/masks)
//   14 as 13 without regard to case
//   15 the caller's filter: A its routine, B its object
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/compare_method.h"
#include "engine/base/status.h"
#include "engine/tables/table.h"
#include "lib/masks/str_search.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

// "Не символьный ключ"
inline constexpr tKsStatus kKsNotCharKey = -38;
// "Неверное условие поиска по ключу"
inline constexpr tKsStatus kKsBadCondition = -49;
// "Неверное значение ключа для поиска"
inline constexpr tKsStatus kKsNoKeyValue = -50;

// The element -2 of a condition: the record number.
inline constexpr int32_t kRecNumElement = -2;

// A text value as a character key holds it: up to its zero byte or the key
// `length`, blanks after it.
std::string PaddedText(const void* value, int32_t length);

// A test of one value: positive when it passes.
using tFilterMethod = Delegate<int32_t(const void* value)>;

class tSearchData : public TObject {
  KALO_CLASS(tSearchData, TObject)
 public:
  tSearchData() = default;
  ~tSearchData() override;
  tSearchData(const tSearchData&) = delete;
  tSearchData& operator=(const tSearchData&) = delete;

  // Sets the condition `kind` on element `element` (1.., 0 or -2 the record
  // number) of `table`. Raises EKSCException: 49 for an invalid code, 50 for
  // a missing value, 20 for an element the table does not have, 38 for a
  // pattern on a key that holds no characters.
  void SetCondition(tTabHandle table, int32_t element, int32_t kind, const void* value1,
                    const void* value2);

  // The condition matches no value.
  bool Empty() const { return empty_; }
  // The code the index search uses: 1..12, 5 for a pattern's prefix range, 0
  // for no range (everything passes the range; the filters decide).
  int32_t Type() const { return type_; }
  const void* Value1() const { return value1_; }
  const void* Value2() const { return value2_; }
  const tCmpMethod& Compare() const { return compare_; }
  const tFilterMethod& Filter() const { return filter_; }
  // The test of the candidates an index range yields, or empty.
  const tFilterMethod& PostFilter() const { return postFilter_; }
  const tDetail* Detail() const { return detail_; }
  // For a case-insensitive wildcard pattern with a literal prefix: for each
  // byte of the prefix, the bytes a matching key holds there (so an index
  // finds the matches by seeking each spelling instead of scanning the wide
  // range between the prefix's capitals and its small letters); else empty.
  const std::vector<std::string>& PrefixClasses() const { return prefixClasses_; }
  // The keys that begin with a spelling of PrefixClasses match without the
  // post-filter (the pattern is the prefix and a star).
  bool SpellingsDecide() const { return spellingsDecide_; }

  int32_t amCmpBetween(const void* v);
  int32_t amCmpNot_Between(const void* v);
  int32_t amCmpEqual(const void* v);
  int32_t amCmpNot_Equal(const void* v);
  int32_t amCmpGreat(const void* v);
  int32_t amCmpNot_Great(const void* v);
  int32_t amCmpLess(const void* v);
  int32_t amCmpNot_Less(const void* v);
  int32_t amCmpIn_Range(const void* v);
  int32_t amCmpNot_In_Range(const void* v);

 private:
  void Reset();
  void SetPattern(tTab& t, int32_t kind, const void* text);
  int32_t PassAll(const void* v);
  int32_t MaskWhole(const void* v);
  int32_t MaskAfterPrefix(const void* v);
  int A(const void* v) const { return compare_(v, value1_); }
  int B(const void* v) const { return compare_(v, value2_); }

  bool empty_ = false;
  tCmpMethod compare_;
  int32_t type_ = 0;
  const void* value1_ = nullptr;
  const void* value2_ = nullptr;
  tFilterMethod postFilter_;
  Owned<tMaskTest> mask_;
  tFilterMethod filter_;
  const tDetail* detail_ = nullptr;
  std::string text1_;
  std::string text2_;
  std::vector<std::string> prefixClasses_;
  bool spellingsDecide_ = false;
};
