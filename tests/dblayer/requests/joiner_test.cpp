/*
 * Builds merges by adding tables to a tJoiner and compares their rows with nested loops over the
 * records the fixture stored. A joiner starts from one table, and a further table is linked to its
 * last table by a pair of field names or along a path. Columns are requested by passing the
 * address of a number, which is valid once OpenAccess has run; the rows are then read from
 * JoinResult() by those numbers.
 */
#include "dblayer/requests/joiner.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/join_acc.h"
#include "tests/dblayer/requests/join_fixture.h"

namespace dbtest {
namespace {

class JoinerTest : public HotelJoinFixture {
 protected:
  // Two guests find no full partner: room 999 is not in ROOMS, and room 301 lies on floor 3, which
  // FLOORS lacks. Seven guests thus give five rows of guest, room and floor.
  void SetUp() override { FillRooms({101, 101, 102, 999, 201, 102, 301}); }
  std::multiset<std::vector<int32_t>> GuestsRoomsFloors() const {
    std::multiset<std::vector<int32_t>> out;
    for (const Rec& g : guestRecs_) {
      for (const Rec& r : roomRecs_) {
        for (const Rec& f : floorRecs_) {
          // A holds the record's own key (ROOM for guests and rooms, FLOOR for floors), B a room's
          // floor. The multiset keeps repeated rows, so a doubled row would show.
          if (g.A == r.A && r.B == f.A) out.insert({g.No, r.No, f.No});
        }
      }
    }
    return out;
  }
  // Reads the joiner's rows after asking for the three record numbers.
  std::multiset<std::vector<int32_t>> Read(tJoiner& joiner, tTable* guests, tTable* rooms,
                                           tTable* floors) {
    int16_t at[3] = {0, 0, 0};
    int i = 0;
    for (tTable* t : {guests, rooms, floors}) {
      // The number is written through the address given, so the array has to outlive the
      // OpenAccess call below.
      joiner.AddField(&at[i++], static_cast<TAKsTable*>(t)->TableHandle(), "");
    }
    joiner.OpenAccess();
    // Columns are numbered from 1 in the order they were asked for: guests, rooms, floors.
    EXPECT_EQ(at[0], 1);
    EXPECT_EQ(at[2], 3);
    tJoinResult* jr = joiner.JoinResult();
    std::multiset<std::vector<int32_t>> out;
    for (int32_t n = 1; n <= jr->ItemsCount(); ++n) {
      jr->ItemGet(n);
      std::vector<int32_t> row;
      for (int16_t k : at) row.push_back(static_cast<int32_t>(jr->Record()->GetAsIntegerByNumber(k)));
      out.insert(row);
    }
    return out;
  }

};

// Tables added one by one and along a transfer path give the same rows as
// the nested loop; once built, nothing more can be added.
TEST_F(JoinerTest, TablesAddedByFieldsOrByPathReadLikeTheNestedLoop) {
  for (bool byPath : {false, true}) {
    SCOPED_TRACE(byPath);
    tTabSelect* guests = Table("GUESTS");
    tJoiner joiner(guests);
    tTabSelect* rooms = Table("ROOMS");
    tTabSelect* floors = Table("FLOORS");
    if (byPath) {
      TSchemaDef* schema = db_.db->Schema();
      tTransferInfo path;
      // An item names a table, the field the link enters by and the field it leaves by, with -1 at
      // the ends of the path. GUESTS leaves by 5 (ROOM) into ROOMS 1 (ROOM), which leaves by 2
      // (FLOOR) into FLOORS 1.
      path.Items = {{schema->FindSubSchemaAddr("GUESTS"), -1, 5},
                    {schema->FindSubSchemaAddr("ROOMS"), 1, 2},
                    {schema->FindSubSchemaAddr("FLOORS"), 1, -1}};
      // The path makes its own rooms table; the one here only names the
      // engine table.
      joiner.AddTransInfoEx(&path, floors, false);
    } else {
      joiner.AddTable(rooms, "ROOM", "ROOM");
      joiner.AddTable(floors, "FLOOR", "FLOOR");
    }
    EXPECT_EQ(joiner.LastTable(), floors);
    EXPECT_EQ(Read(joiner, guests, rooms, floors), GuestsRoomsFloors());
    EXPECT_EQ(ExtractRec(&joiner), joiner.JoinResult()->Record());
    EXPECT_THROW(joiner.AddTable(Table("LIST"), "ROOM", "ROOM"), EError);
    EXPECT_THROW(joiner.AddField(nullptr, guests->TableHandle(), ""), EError);
  }
}

// The first table added again stands in the merge through a duplicate
// handle that keeps the first table's selection: guests sharing a room.
TEST_F(JoinerTest, TheFirstTableAddedAgainBecomesADuplicate) {
  tTabSelect* guests = Table("GUESTS");
  const int32_t low = 102;
  // The selection has to be made before the table is added again, as the duplicate takes it over.
  // It leaves rooms 102, 999, 201, 102 and 301, so the two guests of 102 make 2 * 2 = 4 pairs and
  // the others pair with themselves: 7 rows.
  guests->KeySelect(opAnd, ftGreatEqual, "ROOM", &low);
  tJoiner joiner(guests);
  joiner.AddTable(guests, "ROOM", "ROOM");
  tJoinResult* jr = joiner.JoinResult();
  ASSERT_EQ(jr->Tables().size(), 2u);
  // The duplicate is now the last table; its own handle is what tells its columns from those of
  // the first.
  tKsTable dup = static_cast<TAKsTable*>(joiner.LastTable())->TableHandle();
  EXPECT_NE(dup, guests->TableHandle());
  int16_t a = 0, b = 0, outside = 0;
  joiner.AddField(&a, guests->TableHandle(), "");
  joiner.AddField(&b, dup, "");
  joiner.AddField(&outside, Table("ROOMS")->TableHandle(), "");
  joiner.OpenAccess();
  // ROOMS takes no part in this merge, so its request is answered with -1 instead of an exception.
  EXPECT_EQ(outside, -1);
  const int fields = jr->FieldsCount();
  joiner.OpenAccess();  // the requests are read once
  EXPECT_EQ(jr->FieldsCount(), fields);
  std::multiset<std::vector<int32_t>> expected, got;
  for (const Rec& x : guestRecs_) {
    for (const Rec& y : guestRecs_) {
      if (x.A >= low && y.A >= low && x.A == y.A) expected.insert({x.No, y.No});
    }
  }
  for (int32_t n = 1; n <= jr->ItemsCount(); ++n) {
    jr->ItemGet(n);
    got.insert({static_cast<int32_t>(jr->Record()->GetAsIntegerByNumber(a)),
                static_cast<int32_t>(jr->Record()->GetAsIntegerByNumber(b))});
  }
  EXPECT_EQ(got, expected);
}

// With replace the last table leaves the merge: guests and the floors of
// their rooms, the rooms no longer among the tables.
TEST_F(JoinerTest, ReplaceDropsTheLastTable) {
  tTabSelect* guests = Table("GUESTS");
  tJoiner joiner(guests);
  joiner.AddTableByName("ROOMS", "ROOM", "ROOM", false);
  // The joiner made this table itself, so its handle is taken from LastTable now, before FLOORS
  // becomes the last table.
  tKsTable rooms = static_cast<TAKsTable*>(joiner.LastTable())->TableHandle();
  tTabSelect* floors = Table("FLOORS");
  // The first FLOOR is a field of ROOMS, so the rooms still serve to find the floors before they
  // are dropped.
  joiner.AddTableEx(floors, "FLOOR", "FLOOR", true);
  tJoinResult* jr = joiner.JoinResult();
  ASSERT_EQ(jr->Tables().size(), 2u);
  EXPECT_EQ(jr->GetTableNo(rooms), -1);
  int16_t g = 0, f = 0;
  joiner.AddField(&g, guests->TableHandle(), "");
  joiner.AddField(&f, floors->TableHandle(), "");
  joiner.OpenAccess();
  std::multiset<std::vector<int32_t>> got, expected;
  for (const std::vector<int32_t>& row : GuestsRoomsFloors()) expected.insert({row[0], row[2]});
  for (int32_t n = 1; n <= jr->ItemsCount(); ++n) {
    jr->ItemGet(n);
    got.insert({static_cast<int32_t>(jr->Record()->GetAsIntegerByNumber(g)),
                static_cast<int32_t>(jr->Record()->GetAsIntegerByNumber(f))});
  }
  EXPECT_EQ(got, expected);
}

TEST_F(JoinerTest, LastTableAndRefusals) {
  tTabSelect* guests = Table("GUESTS");
  tJoiner joiner(guests);
  tTabSelect* rooms = Table("ROOMS");
  joiner.AddTable(rooms, "ROOM", "ROOM");
  // A table outside the merge is refused and the last table stays as it was.
  EXPECT_THROW(joiner.SetLastTable(Table("FLOORS")), ESException);
  EXPECT_EQ(joiner.LastTable(), rooms);
  EXPECT_THROW(joiner.SetLastTable(nullptr), ESException);
  joiner.SetLastTable(guests);
  EXPECT_EQ(joiner.LastTable(), guests);
  joiner.ResetLastTable();
  EXPECT_EQ(joiner.LastTable(), guests);
  EXPECT_THROW(joiner.AddTable(nullptr, "ROOM", "ROOM"), EError);
  EXPECT_THROW(joiner.AddTransInfo(nullptr), EError);
  EXPECT_THROW(tJoiner(nullptr), EError);
  // Asking for JoinResult() is enough to get a merge of the first table alone. Without that call
  // or an added table there is nothing to open, and OpenAccess throws.
  tJoiner lonely(Table("ROOMS"));
  EXPECT_EQ(lonely.JoinResult()->Tables().size(), 1u);
  tJoiner unbuilt(Table("ROOMS"));
  EXPECT_THROW(unbuilt.OpenAccess(), EError);
}

}  // namespace
}  // namespace dbtest
