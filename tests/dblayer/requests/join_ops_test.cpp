/*
 * Runs sort, group, unique and filter operations on a merged result over GUESTS and checks the
 * rows left in it. An operation is built on the result, given its fields and perhaps a hook, then
 * run; it changes the result in place, so reading jr_ afterwards shows the outcome. The
 * operation's fields become the access fields, and hooks read them by those numbers. GUESTS is the
 * sole table, hence table number 0 in the accepted AddField calls.
 */
#include "dblayer/requests/join_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "tests/dblayer/requests/join_fixture.h"

namespace dbtest {
namespace {

// The numbers follow the order in which MakeHotelJoinSchema gives GUESTS its fields, from 1
// because field 0 is the record number. Reordering the schema means renumbering here.
enum GuestField : int16_t { fGid = 1, fSurname, fName, fBorn, fRoom };

class JoinOpsTest : public HotelJoinFixture {
 protected:
  void SetUp() override {
    // Room 101 comes three times, 102 twice, 205 and 301 once, in no sorted order, so a wrong
    // order or a split group shows.
    for (int32_t room : {102, 101, 301, 101, 102, 101, 205}) {
      rooms_.push_back(room);
      AddGuest({room, "ПЕТРОВ", "ПЁТР", 3});
    }
    jr_.reset(GetJoinResult(Table("GUESTS")));
  }
  // The rows' values of the long access fields.
  std::vector<std::vector<int64_t>> Read() {
    std::vector<std::vector<int64_t>> out;
    jr_->OpenAccess();
    for (int32_t n = 1; n <= jr_->ItemsCount(); ++n) {
      // ItemGet refills the record that Record() hands out, so a row's values are copied before
      // the next row is fetched. Rows and fields both count from 1.
      jr_->ItemGet(n);
      std::vector<int64_t> row;
      for (int16_t k = 1; k <= jr_->Record()->FieldNum(); ++k) {
        row.push_back(jr_->Record()->GetAsIntegerByNumber(k));
      }
      out.push_back(row);
    }
    return out;
  }
  std::vector<int32_t> rooms_;  // GID k has room rooms_[k - 1]
  Owned<tJoinResult> jr_;
};

int16_t ByGidDescending(void* calls, tIARecord* a, tIARecord* b) {
  ++*static_cast<int*>(calls);
  // A positive answer puts a after b: for GIDs 2 and 5 it is 5 - 2 = 3, so 5 comes first.
  return static_cast<int16_t>(b->GetAsIntegerByNumber(2) - a->GetAsIntegerByNumber(2));
}

TEST_F(JoinOpsTest, SortByDescendingKeysOrByTheCompareHook) {
  {
    tJoinResultSort sort(jr_.get());
    // false asks for descending rooms; the ascending GID then breaks ties, giving {301, 3}, {205,
    // 7}, {102, 1}, {102, 5}, {101, 2} and so on.
    EXPECT_EQ(sort.AddField(int16_t{0}, fRoom, false, ""), 1);
    EXPECT_EQ(sort.AddField(int16_t{0}, fGid, true, ""), 2);
    sort.Sort();
  }
  std::vector<std::vector<int64_t>> expected;
  for (size_t i = 0; i < rooms_.size(); ++i) expected.push_back({rooms_[i], int64_t(i + 1)});
  std::sort(expected.begin(), expected.end(),
            [](const auto& x, const auto& y) { return x[0] != y[0] ? x[0] > y[0] : x[1] < y[1]; });
  EXPECT_EQ(Read(), expected);

  int calls = 0;
  tJoinResultSort hooked(jr_.get());
  hooked.AddField(int16_t{0}, fRoom, true, "");
  hooked.AddField(int16_t{0}, fGid, true, "");
  // With the hook set, the ascending flags above no longer decide the order; the two fields make
  // up the record the hook reads.
  ProcToCompareMethod(&ByGidDescending, &calls, hooked.Compare);
  hooked.Sort();
  EXPECT_GT(calls, 0);
  std::vector<std::vector<int64_t>> got = Read();
  ASSERT_EQ(got.size(), rooms_.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i][1], int64_t(rooms_.size() - i));
}

TEST_F(JoinOpsTest, GroupingCountsAndMaximaPerValueWithAGroupFilter) {
  std::map<int32_t, std::pair<int64_t, int64_t>> expected;  // room: count, largest GID
  for (size_t i = 0; i < rooms_.size(); ++i) {
    auto& e = expected[rooms_[i]];
    ++e.first;
    e.second = std::max<int64_t>(e.second, int64_t(i + 1));
  }
  {
    tJoinResultGroup group(jr_.get());
    EXPECT_EQ(group.AddField(int16_t{0}, fGid, fCount, ""), 1);
    EXPECT_EQ(group.AddField(int16_t{0}, fRoom, fFunNone, ""), 2);
    EXPECT_EQ(group.AddField(int16_t{0}, fGid, fMaximum, ""), 3);
    // GID with fCount is already there, so the checked variant answers -1 and the count stays 3.
    // GID with fMaximum was a new pair.
    EXPECT_EQ(group.AddFieldWithCheck(int16_t{0}, fGid, fCount, ""), -1);
    EXPECT_EQ(group.Count(), 3);
    group.Group();
  }
  std::vector<std::vector<int64_t>> rows = Read();
  // Group fields come first, then the aggregates.
  tIARecord* r = jr_->Record();
  EXPECT_EQ(r->FieldSelfName(1), "ROOM");
  EXPECT_EQ(r->FieldSelfName(2), "Количество(GID)");
  EXPECT_EQ(r->FullFieldSelfName(2), "Количество(GUESTS.GID)");
  EXPECT_EQ(r->FieldSelfName(3), "Максимум(GID)");
  ASSERT_EQ(rows.size(), expected.size());
  // Groups are looked up by room, so their order does not matter here. Room 101 has GIDs 2, 4 and
  // 6: count 3, maximum 6.
  for (const auto& row : rows) {
    ASSERT_TRUE(expected.count(static_cast<int32_t>(row[0])));
    EXPECT_EQ(row[1], expected[static_cast<int32_t>(row[0])].first) << row[0];
    EXPECT_EQ(row[2], expected[static_cast<int32_t>(row[0])].second) << row[0];
  }
}

// Having is given a finished group, so field 2 is already the count.
bool TwoOrMore(void*, tIARecord* group) { return group->GetAsIntegerByNumber(2) >= 2; }

TEST_F(JoinOpsTest, HavingKeepsTheGroupsItAccepts) {
  tJoinResultGroup group(jr_.get());
  group.AddField(int16_t{0}, fRoom, fFunNone, "");
  group.AddField(int16_t{0}, fGid, fCount, "");
  ProcToFilterMethod(&TwoOrMore, nullptr, group.Having);
  group.Group();
  std::vector<std::vector<int64_t>> rows = Read();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::vector<int64_t>>{{101, 3}, {102, 2}}));
}

// Rooms of one floor make one group: the difference hook decides where a
// group ends, the rows still sorted by room.
int16_t OtherFloor(void* calls, tIARecord* a, tIARecord* b) {
  ++*static_cast<int*>(calls);
  // Integer division gives the floor: 101 and 102 both yield 1, and the difference 0 keeps them in
  // one group, shown under room 101 with 3 + 2 = 5 guests.
  return static_cast<int16_t>(a->GetAsIntegerByNumber(1) / 100 - b->GetAsIntegerByNumber(1) / 100);
}

TEST_F(JoinOpsTest, TheDifferenceHookDecidesWhereAGroupEnds) {
  int calls = 0;
  tJoinResultGroup group(jr_.get());
  group.AddField(int16_t{0}, fRoom, fFunNone, "");
  group.AddField(int16_t{0}, fGid, fCount, "");
  ProcToCompareMethod(&OtherFloor, &calls, group.Difference);
  group.Group();
  EXPECT_GT(calls, 0);
  EXPECT_EQ(Read(), (std::vector<std::vector<int64_t>>{{101, 5}, {205, 1}, {301, 1}}));
}

bool InRoom101(void*, tIARecord* r) { return r->GetAsIntegerByNumber(1) == 101; }

TEST_F(JoinOpsTest, FilterAndUnique) {
  {
    tJoinResultUnique unique(jr_.get());
    unique.AddField(int16_t{0}, fRoom, "");
    unique.Unique();
  }
  EXPECT_EQ(jr_->ItemsCount(), 4);  // 101, 102, 205, 301
  // Unique left one row per room in jr_, so the filter needs a new result over all seven guests.
  jr_.reset(GetJoinResult(Table("GUESTS")));
  tJoinResultFilter filter(jr_.get());
  filter.AddField(int16_t{0}, fRoom, "");
  filter.AddField(int16_t{0}, fGid, "");
  ProcToFilterMethod(&InRoom101, nullptr, filter.Test);
  filter.Filter();
  std::vector<std::vector<int64_t>> rows = Read();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::vector<int64_t>>{{101, 2}, {101, 4}, {101, 6}}));
  EXPECT_THROW(filter.AddField(int16_t{-1}, fRoom, ""), EError);
  // An operation outlived by its merged result finds none.
  jr_.reset();
  EXPECT_EQ(filter.GetJoinResult(), nullptr);
}

}  // namespace
}  // namespace dbtest
