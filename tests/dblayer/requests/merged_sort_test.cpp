#include <gtest/gtest.h>

#include <algorithm>

#include "dblayer/records/int_record.h"
#include "tests/dblayer/requests/join_fixture.h"

namespace dbtest {
namespace {

class MergedSortTest : public HotelJoinFixture {
 protected:
  // The record numbers of the selection in its order.
  static std::vector<int32_t> Order(tTabSelect* t) {
    t->AccessClose();
    std::vector<int32_t> out;
    const tColNum col = 0;
    EXPECT_EQ(ksOpenResults(t->GetPBCB(), &col, 0), 0);
    int32_t v;
    while (ksReadResults(t->GetPBCB(), &v, 4) == 4) out.push_back(v);
    ksCloseResults(t->GetPBCB());
    return out;
  }
};

// Guests sorted by the floor of their room (a merged table's field),
// descending, then by number, agree with a reference sort; a guest whose
// room is missing stays in the selection.
TEST_F(MergedSortTest, SortsByAFieldOfAMergedTable) {
  std::map<int32_t, int32_t> floorOf = {{101, 1}, {102, 1}, {201, 2}, {301, 3}};
  for (auto [room, floor] : floorOf) Add("ROOMS", {{"ROOM", room}, {"FLOOR", floor}});
  const std::vector<int32_t> rooms = {201, 101, 301, 102, 201, 101, 999, 301};
  for (int32_t room : rooms) AddGuest({room, "А", "Б", 1});
  tTabSelect* guests = Table("GUESTS");
  guests->AddTable(5, 1, "ROOMS", Table("ROOMS"));
  const int16_t floor = guests->Record()->FieldFromName("FLOOR");
  ASSERT_GT(floor, 6);
  guests->SetSortFieldByNum(floor, stDescend);
  guests->SetSortFieldByNum(1, stAscend);
  guests->Sort();
  std::vector<int32_t> order = Order(guests);
  ASSERT_EQ(order.size(), rooms.size());
  std::vector<int32_t> expected;
  for (size_t i = 0; i < rooms.size(); ++i) {
    if (rooms[i] != 999) expected.push_back(static_cast<int32_t>(i + 1));
  }
  std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
    return floorOf[rooms[a - 1]] > floorOf[rooms[b - 1]];
  });
  order.erase(std::remove(order.begin(), order.end(), 7), order.end());  // the guest of room 999
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace dbtest
