#include "dblayer/records/fiz_sort.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "tests/dblayer/requests/join_fixture.h"

namespace dbtest {
namespace {

class FizSortTest : public HotelJoinFixture {
 protected:
  // The rooms of the guests in physical order.
  std::vector<int32_t> PhysicalRooms() {
    std::vector<int32_t> out;
    tTabSelect* all = Table("GUESTS");
    for (int32_t n = 1; n <= all->tItemNum(); ++n) {
      all->tGotoNum(n);
      all->ItemScan();
      out.push_back(EngineDb::Long(all, "ROOM"));
    }
    return out;
  }
  STATT State() {
    STATT s;
    EXPECT_EQ(ksTableState(Table("GUESTS")->TableHandle(), s), 0);
    return s;
  }
};

TEST_F(FizSortTest, RecordsTakeTheSelectionsOrder) {
  for (int32_t room : {305, 101, 204, 102, 999, 201}) AddGuest({room, "А", "Б", 1});
  // A selection of some guests, sorted by room descending.
  tTabSelect* some = Table("GUESTS");
  const int32_t below = 900;
  some->KeySelect(opAnd, ftLess, "ROOM", &below);
  some->SetSortField("ROOM", stDescend);
  some->Sort();
  FizSort(some, nullptr);
  // The selection's records (1, 2, 3, 4, 6) now hold the rooms in
  // descending order; record 5 (outside it) kept its room.
  EXPECT_EQ(PhysicalRooms(), (std::vector<int32_t>{305, 204, 201, 102, 999, 101}));
  // Already in order: nothing is written.
  tTabSelect* all = Table("GUESTS");
  const STATT before = State();
  FizSort(all, nullptr);
  EXPECT_EQ(State().ModCount, before.ModCount);
  EXPECT_EQ(PhysicalRooms(), (std::vector<int32_t>{305, 204, 201, 102, 999, 101}));
  EXPECT_THROW(FizSort(nullptr, nullptr), EDBException);
}

}  // namespace
}  // namespace dbtest
