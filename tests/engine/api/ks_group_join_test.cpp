// Grouping, joins, links, transfers and transformations through the public
// handles, on records written through the interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rtl/coding.h"
#include "tests/engine/api/api_fixture.h"

namespace {

// A guest record of GuestElements: number, ID, NAME of 20, SUM, CITY of 12,
// NOTE of 30.
std::string Guest(const std::string& name, int32_t sum, const std::string& city) {
  std::string rec(7, '\0');
  rec += name + std::string(20 - name.size(), ' ');
  PutFixed32(&rec, static_cast<uint32_t>(sum));
  return rec + city + std::string(12 - city.size(), ' ') + std::string(30, ' ');
}

class KsGroupJoinTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    ASSERT_EQ(Create("GUESTS", 0x1, guests_), 0);
    ASSERT_EQ(Create("VISITS", 0x1, visits_), 0);
    const char* names[] = {"Ann", "Bob", "Cid", "Dan"};
    const int32_t sums[] = {30, 10, 30, 20};
    const char* cities[] = {"Omsk", "Tver", "Omsk", "Omsk"};
    for (int i = 0; i < 4; ++i) {
      std::string rec = Guest(names[i], sums[i], cities[i]);
      ASSERT_GT(ksRecordUpdate(guests_, rec.data()), 0);
    }
    // Visits refer to guests by SUM: 30 twice, 20 once, 99 never.
    int visit = 0;
    for (const int32_t sum : {30, 30, 20, 99}) {
      std::string rec = Guest("V" + std::to_string(++visit), sum, "");
      ASSERT_GT(ksRecordUpdate(visits_, rec.data()), 0);
    }
    ASSERT_EQ(ksMakePhoto(g_, guests_), 0);
    ASSERT_EQ(ksMakePhoto(v_, visits_), 0);
    const int32_t zero = 0;
    // The live records of each table: every number from 1 up.
    for (tKsResult* r : {&g_, &v_}) {
      tKsResult all = nullptr;
      ASSERT_EQ(ksSearch(*r, all, r == &g_ ? guests_ : visits_, 0, 3, &zero, nullptr, true), 0);
      ksClearResults(*r);
      *r = all;
    }
  }
  void TearDown() override {
    ksClearResults(g_);
    ksClearResults(v_);
    EXPECT_EQ(ksTableClose(guests_), 0);
    EXPECT_EQ(ksTableClose(visits_), 0);
  }

  tKsTable guests_ = nullptr;
  tKsTable visits_ = nullptr;
  tKsResult g_ = nullptr;
  tKsResult v_ = nullptr;
};

TEST_F(KsGroupJoinTest, GroupAndAggregates) {
  const tColNum byCity = ColNum(4, 0);
  const tFuncNum funcs[] = {{kFnCount, 0}, {kFnSum, ColNum(3, 0)}};
  tKsResult records = nullptr;
  tKsResult groups = nullptr;
  ASSERT_EQ(ksGroupBy(g_, &byCity, 0, funcs, 1, tCompareMethod(), tCompareMethod(), tGroupFilter(),
                      tGroupFilter(), &records, &groups),
            0);
  EXPECT_EQ(ksResultsType(groups), 4);
  ASSERT_EQ(ksResultsRecCount(groups), 2);
  ASSERT_EQ(ksOpenResults(groups, nullptr, -1), 0);
  std::string rows(40, '\0');
  ASSERT_EQ(ksReadResults(groups, rows.data(), 40), 40);
  EXPECT_EQ(rows.substr(0, 4), "Omsk");
  EXPECT_EQ(DecodeFixed32(rows.data() + 12), 3u);
  EXPECT_EQ(DecodeFixed32(rows.data() + 16), 80u);
  EXPECT_EQ(rows.substr(20, 4), "Tver");
  EXPECT_EQ(ResultNumbers(records), (std::vector<int32_t>{1, 2, 3, 4}));
  ksClearResults(records);
  ksClearResults(groups);

  char distinct[4];
  ASSERT_EQ(ksCalcKeyValues(g_, ColNum(3, 0), kFnCountDistinct, distinct), 0);
  EXPECT_EQ(DecodeFixed32(distinct), 3u);
  tKsResult twice = nullptr;
  const tColNum bySum = ColNum(3, 0);
  ASSERT_EQ(ksDistinctResultsByCount(twice, g_, &bySum, 0, 2, 2), 0);
  EXPECT_EQ(ResultNumbers(twice), (std::vector<int32_t>{1, 3}));
  ksClearResults(twice);
  tKsResult one = nullptr;
  ASSERT_EQ(ksDistinctResults(one, g_, &bySum, 0), 0);
  EXPECT_EQ(ksResultsRecCount(one), 3);
  ksClearResults(one);
}

TEST_F(KsGroupJoinTest, JoinElementsLieInTheRowOfJoinedRecords) {
  tKsResult pairs = nullptr;
  ASSERT_EQ(ksTablesJoin(&pairs, nullptr, nullptr, g_, 3, v_, 3, 0), 0);
  ELEMENT e;
  ASSERT_EQ(ksJoinElement(pairs, 0, 0, e), 0);
  EXPECT_EQ(std::make_tuple(e.Size, e.Pos, e.Type, e.Kind, e.Flags),
            std::make_tuple(4, 0, 7, 0, 0));
  // NAME of the second table: after the position and the first table's
  // 73-byte record (number included) and one byte more.
  ASSERT_EQ(ksJoinElement(pairs, 1, 2, e), 0);
  EXPECT_EQ(std::make_tuple(e.Size, e.Pos, e.Type, std::string(e.Name)),
            std::make_tuple(20, 4 + 74 + 4, 0, std::string("NAME")));
  ASSERT_EQ(ksJoinElement(pairs, 0, 3, e), 0);
  EXPECT_EQ(e.Pos, 4 + 24);
  e.Size = 9;
  EXPECT_EQ(ksJoinElement(pairs, 2, 1, e), -5);
  EXPECT_EQ(e.Size, 0);
  EXPECT_EQ(ksJoinElement(nullptr, 0, 1, e), -5);
  EXPECT_EQ(ksJoinElement(pairs, 0, 99, e), -5);
  ksClearResults(pairs);
}

TEST_F(KsGroupJoinTest, JoinLinkTransferAndTransform) {
  tKsResult pairs = nullptr;
  tKsResult matched = nullptr;
  ASSERT_EQ(ksTablesJoin(&pairs, &matched, nullptr, g_, 3, v_, 3, kJoinKeepLeft), 0);
  EXPECT_EQ(ksResultsRecCount(pairs), 6);  // 30: 2 x 2, 20: 1, 10: none
  EXPECT_EQ(ResultNumbers(matched), (std::vector<int32_t>{1, 2, 3, 4}));
  ksClearResults(matched);

  // The guests of the pairs, one per row, as a list of guests.
  tKsResult list = nullptr;
  tHandleAr tables;
  ASSERT_EQ(ksResultsTables(pairs, tables), 0);
  const int16_t guestSlot = ksCompareTabHandles(tables[0], guests_) == 0 ? 0 : 1;
  const tColNum guestHandle = ColNum(-1, guestSlot);
  ASSERT_EQ(ksTransformResult(pairs, &guestHandle, 0, list), 0);
  EXPECT_EQ(ksResultsType(list), 3);
  std::vector<int32_t> numbers = ResultNumbers(list);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 1, 2, 3, 3, 4}));
  ksClearResults(list);

  tKsResult sent = nullptr;
  ASSERT_EQ(ksTransferRSet(sent, false, g_, 3, v_, 3), 0);
  EXPECT_EQ(ResultNumbers(sent), (std::vector<int32_t>{1, 3, 4}));
  ksClearResults(sent);

  int32_t value = 0;
  const int32_t bound = 25;
  EXPECT_EQ(ksMinMaxSubSearch(g_, 3, false, &bound, &value), -36);  // SUM has no index

  tKsResult refers = nullptr;
  ASSERT_EQ(ksRecordsForTwoKeys(refers, g_, 1, 1), 0);
  EXPECT_EQ(ksResultsRecCount(refers), 4);
  ksClearResults(refers);

  tKsResult linked = nullptr;
  EXPECT_EQ(ksTablesLink(linked, pairs, pairs, false, 0), -6);
  EXPECT_EQ(linked, nullptr);
  ksClearResults(pairs);
}

}  // namespace
