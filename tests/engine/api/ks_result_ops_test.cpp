// Key search, filters, sorting and logic operations through the public
// handles, on records written through the interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/coding.h"
#include "tests/engine/api/api_fixture.h"

namespace {

// A guest record of GuestElements: number, ID, NAME of 20, SUM, CITY of 12,
// NOTE of 30.
std::string Guest(const std::string& name, int32_t sum) {
  // The layout adds up to 7 + 20 + 4 + 42 = 73 bytes: NAME starts at offset 7, SUM at 27. The
  // zeroed leading bytes leave the record number 0, so the update adds a new record. A name may
  // have at most 20 characters, because the padding length is unsigned and would wrap.
  std::string rec(7, '\0');
  rec += name + std::string(20 - name.size(), ' ');
  PutFixed32(&rec, static_cast<uint32_t>(sum));
  return rec + std::string(42, ' ');
}

// SUM lies at an odd offset in the record, so the value is copied out rather than read through an
// int32_t pointer. The bound is inclusive: 40 passes.
int32_t SumAtLeast40(void*, const void* v) {
  int32_t sum = 0;
  std::memcpy(&sum, v, 4);
  return sum >= 40 ? 1 : 0;
}

TEST_F(ApiTest, SearchSortAndCombineThroughHandles) {
  tKsTable h = nullptr;
  ASSERT_EQ(Create("GUESTS", 0x1, h), 0);
  const char* names[] = {"Ann", "Bob", "Cid", "Dan", "Eve"};
  const int32_t sums[] = {30, 10, 50, 20, 40};
  for (int i = 0; i < 5; ++i) {
    std::string rec = Guest(names[i], sums[i]);
    ASSERT_GT(ksRecordUpdate(h, rec.data()), 0);
  }
  const int32_t twenty = 20;
  tKsResult above = nullptr;
  // Field 3 is SUM and the comparison is strict: 30, 50 and 40 pass, while Dan's 20 does not.
  ASSERT_EQ(ksSearch(nullptr, above, h, 3, 3, &twenty, nullptr, false), 0);
  EXPECT_EQ(ResultNumbers(above), (std::vector<int32_t>{1, 3, 5}));
  tKsResult bob = nullptr;
  // The lower-case pattern finds "Bob". Record 2 is not in above, so passing that set does not
  // narrow the search to its members.
  ASSERT_EQ(ksSearch(above, bob, h, 2, 14, "b*", nullptr, true), 0);
  EXPECT_EQ(ResultNumbers(bob), (std::vector<int32_t>{2}));

  tKsResult both = nullptr;
  // Operation 2 is a union: {1,3,5} and {2} give {1,2,3,5}.
  ASSERT_EQ(ksLogicResults(both, above, bob, 2), 0);
  EXPECT_EQ(ResultNumbers(both), (std::vector<int32_t>{1, 2, 3, 5}));
  // rest is a second name for the handle in both, so the complement replaces the set in place. It
  // is therefore left out of the clearing loop, which would otherwise free one set twice.
  tKsResult rest = both;
  ASSERT_EQ(ksNotResults(rest, both), 0);
  EXPECT_EQ(ResultNumbers(both), (std::vector<int32_t>{4}));

  const tColNum bySumDown = ColNum(-3, 0);
  tKsResult sorted = nullptr;
  // The negative column number sorts downwards: 50, 40, 30 are records 3, 5, 1. The result has
  // type 3, unlike the unsorted set below, which has type 1.
  ASSERT_EQ(ksSortResults(sorted, above, &bySumDown, 0), 0);
  EXPECT_EQ(ksResultsType(sorted), 3);
  EXPECT_EQ(ResultNumbers(sorted), (std::vector<int32_t>{3, 5, 1}));

  tFilterMethod filter;
  FilterMethod(&SumAtLeast40, nullptr, filter);
  const int32_t fields[] = {3};
  tKsResult rich = nullptr;
  // Filtering keeps the order of its input, so 3 still comes before 5; record 1 drops out with 30.
  ASSERT_EQ(ksFilterRecords(rich, sorted, fields, 0, filter), 0);
  EXPECT_EQ(ResultNumbers(rich), (std::vector<int32_t>{3, 5}));

  tKsResult empty = nullptr;
  const tKsTable tables[] = {h};
  const tKsResult photos[] = {above};
  ASSERT_EQ(ksCreateEmptyMAB(empty, nullptr, 0, tables, 1, photos, 1, true), 0);
  EXPECT_EQ(ksResultsType(empty), 1);
  tKsResult same = nullptr;
  // Operation 1 is an intersection, so an empty operand empties the result.
  ASSERT_EQ(ksLogicSyncResults(same, above, empty, 1), 0);
  EXPECT_EQ(ksResultsRecCount(same), 0);

  for (tKsResult* r : {&above, &bob, &both, &sorted, &rich, &empty, &same}) ksClearResults(*r);
  EXPECT_EQ(ksTableClose(h), 0);
}

}  // namespace
