#include "dblayer/requests/join_acc.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/tables/ks_read_stream.h"
#include "tests/dblayer/requests/join_fixture.h"

namespace dbtest {
namespace {

class JoinResultTest : public HotelJoinFixture {
 protected:
  void SetUp() override { FillRooms({101, 101, 102, 999, 201, 102}); }
};

// A join read row by row equals the nested loop over the two tables, for
// the inner join and each outer side.
TEST_F(JoinResultTest, JoinEqualsTheNestedLoopInEveryMode) {
  for (int16_t mode : {int16_t{0}, kJoinKeepLeft, kJoinKeepRight,
                       static_cast<int16_t>(kJoinKeepLeft | kJoinKeepRight)}) {
    SCOPED_TRACE(mode);
    std::multiset<std::vector<int32_t>> expected;
    std::set<int32_t> pairedRooms;
    for (const Rec& g : guestRecs_) {
      bool paired = false;
      for (const Rec& r : roomRecs_) {
        if (g.A != r.A) continue;
        expected.insert({g.No, r.No, r.B});
        pairedRooms.insert(r.No);
        paired = true;
      }
      if (!paired && (mode & kJoinKeepLeft)) expected.insert({g.No, 0, 0});
    }
    for (const Rec& r : roomRecs_) {
      if (!pairedRooms.count(r.No) && (mode & kJoinKeepRight)) expected.insert({0, r.No, r.B});
    }
    tTabSelect* guests = Table("GUESTS");
    tTabSelect* rooms = Table("ROOMS");
    Owned<tJoinResult> jr(JoinTables(guests, rooms, "ROOM", "ROOM", mode));
    ASSERT_EQ(jr->Tables().size(), 2u);
    jr->AddField(guests->TableHandle(), "");
    jr->AddField(rooms->TableHandle(), "");
    jr->AddField(rooms->TableHandle(), "FLOOR");
    EXPECT_EQ(Rows(*jr), expected);
  }
}

// A link extends each row of a join through a second join on a shared
// table: guests, their rooms and the rooms' floors.
TEST_F(JoinResultTest, LinkExtendsRowsThroughASharedTable) {
  tTabSelect* guests = Table("GUESTS");
  tTabSelect* rooms = Table("ROOMS");
  tTabSelect* floors = Table("FLOORS");
  Owned<tJoinResult> first(JoinTables(guests, rooms, "ROOM", "ROOM", 0));
  Owned<tJoinResult> second(JoinTables(rooms, floors, "FLOOR", "FLOOR", 0));
  Owned<tJoinResult> linked(LinkTables(first.get(), second.get(), true, 0));
  ASSERT_EQ(linked->Tables().size(), 3u);
  for (tTabSelect* t : {guests, rooms, floors}) {
    linked->AddField(t->TableHandle(), "");
  }
  std::multiset<std::vector<int32_t>> expected;
  for (const Rec& g : guestRecs_) {
    for (const Rec& r : roomRecs_) {
      for (const Rec& f : floorRecs_) {
        if (g.A == r.A && r.B == f.A) expected.insert({g.No, r.No, f.No});
      }
    }
  }
  EXPECT_EQ(Rows(*linked), expected);
  EXPECT_THROW(LinkTables(first.get(), nullptr, true, 0), EError);
}

TEST_F(JoinResultTest, FieldsAreNumberedAcrossTheTables) {
  tTabSelect* guestTable = Table("GUESTS");
  Owned<tJoinResult> jr(JoinTables(guestTable, Table("ROOMS"), "ROOM", "ROOM", 0));
  // The driving side may come first: number the tables as the result has them.
  const int16_t g = jr->GetTableNo(guestTable->TableHandle());
  ASSERT_GE(g, 0);
  const int16_t r = static_cast<int16_t>(1 - g);
  tKsTable rooms = jr->Tables()[static_cast<size_t>(r)].Handle;
  // GUESTS has 6 fields (numbers 0..6), ROOMS 2 (0..2).
  const int32_t roomsFirst = r == 0 ? 0 : 7;
  const int32_t end = 10;
  EXPECT_EQ(jr->FieldInfo(roomsFirst), r << 16);
  EXPECT_EQ(jr->FieldInfo(roomsFirst + 2), (r << 16) | 2);
  EXPECT_EQ(jr->GetFieldNo(rooms, "FLOOR"), roomsFirst + 2);
  EXPECT_EQ(jr->GetFieldNo(rooms, ""), roomsFirst);
  EXPECT_EQ(jr->GetFieldNo(rooms, "NOPE"), -1);
  EXPECT_EQ(jr->GetFieldNo(nullptr, "FLOOR"), -1);
  EXPECT_EQ(jr->GetFieldNo(int16_t{-1}, int16_t{0}), -1);
  try {
    jr->FieldInfo(end);
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_NE(std::string(e.Message()).find("с номером 10"), std::string::npos);
  }
  // The same field twice keeps its first place.
  EXPECT_EQ(jr->AddField(roomsFirst + 2, "Этаж"), 1);
  EXPECT_EQ(jr->AddField(r, int16_t{2}, ""), 1);
  EXPECT_EQ(jr->AddField(nullptr, "FLOOR"), -1);
  EXPECT_EQ(jr->AddField(g, int16_t{0}, ""), 2);
  EXPECT_EQ(jr->FieldsCount(), 2);

  jr->OpenAccess();
  tIARecord* rec = jr->Record();
  EXPECT_EQ(rec->FieldSelfName(1), "FLOOR");
  EXPECT_EQ(rec->FullFieldSelfName(1), "ROOMS.FLOOR");
  EXPECT_EQ(rec->FieldAliasName(1), "Этаж");
  EXPECT_EQ(rec->FieldSelfName(2), "ItemNo");
  EXPECT_EQ(ExtractRec(jr.get()), rec);
  // Past the count nothing is read, but the end is reached.
  const int32_t count = jr->ItemGet(1);
  EXPECT_FALSE(jr->Eof());
  EXPECT_EQ(jr->ItemGet(count + 1), count);
  EXPECT_TRUE(jr->Eof());
  // The one-table result of a table's records.
  tKsResult one = jr->JoinedTable(r);
  EXPECT_EQ(ksResultsRecCount(one), 3);  // rooms 101, 102 and 201 have guests
  ksClearResults(one);
  EXPECT_EQ(jr->JoinedTable(2), nullptr);
}

// A result of rows of values reads every column, whatever access fields it
// has; the values come from the lists they were built from.
TEST_F(JoinResultTest, ValueRowsReadAllTheirColumns) {
  tMABFields fields;
  fields.Add(4, indLongInt);
  fields.Add(10, indASCII);
  int32_t n1 = 7, n2 = -3;
  char t1[10] = "СЕМЬ", t2[10] = "МИНУС";
  tKsResult values = CreateDefaultMAB(fields, {&n1, t1, &n2, t2});
  EXPECT_EQ(ksResultsType(values), 4);
  tJoinResult jr(values, {});
  jr.AddField("N", "N", "", indLongInt, 11);
  jr.AddField("T", "T", "", indASCII, 9);
  jr.OpenAccess();
  ASSERT_EQ(jr.ItemGet(2), 2);
  EXPECT_EQ(jr.Record()->GetAsIntegerByNumber(1), -3);
  EXPECT_EQ(jr.Record()->GetAsStringByNumber(2), "МИНУС");
  EXPECT_THROW(CreateDefaultMAB(fields, {&n1}), EDBException);
}

// The read stream under a merged result reads whole rows and refuses to
// read at its end.
TEST_F(JoinResultTest, TheReadStreamRaisesAtItsEnd) {
  tTabSelect* rooms = Table("ROOMS");
  tKsResult result = rooms->GetRelBCB();
  const tColNum column = 0;
  ASSERT_EQ(ksOpenResults(result, &column, 0), 0);
  tksReadStream stream(&result, 4);
  ASSERT_EQ(stream.GetSize(), 4 * static_cast<int32_t>(roomRecs_.size()));
  stream.Seek(4 * 2);
  int32_t number = 0;
  stream.Read(&number, 4);
  EXPECT_EQ(number, roomRecs_[2].No);
  stream.Seek(stream.GetSize());
  EXPECT_THROW(stream.Read(&number, 4), objlib::EStreamException);
  ksCloseResults(result);
}

// A table whose handle the objects do not know is refused.
TEST_F(JoinResultTest, UnknownTablesAreRefused) {
  tTabSelect* guests = Table("GUESTS");
  tKsResult copy = nullptr;
  ASSERT_EQ(ksCopyResults(copy, guests->GetRelBCB()), 0);
  EXPECT_THROW(tJoinResult(copy, {Table("ROOMS")}), EError);
  EXPECT_EQ(copy, nullptr);
}

// A duplicate handle stands for the same table a second time; restricting
// a table by a merged result keeps the records that take part.
TEST_F(JoinResultTest, DuplicateHandlesAndRestriction) {
  tTabSelect* rooms = Table("ROOMS");
  tTable* again = DupTableHandle(rooms);
  auto* dup = dynamic_cast<TAKsTable*>(again);
  ASSERT_NE(dup, nullptr);
  EXPECT_NE(dup->TableHandle(), rooms->TableHandle());
  EXPECT_EQ(Selection(static_cast<tTabSelect*>(again)).size(), roomRecs_.size());
  EXPECT_THROW(DupTableHandle(nullptr), EError);
  tKsTable dupHandle = dup->TableHandle();
  FreeObject(again);
  ksTableClose(dupHandle);

  Owned<tJoinResult> jr(JoinTables(Table("GUESTS"), rooms, "ROOM", "ROOM", 0));
  RestrictByJR(jr.get(), jr->GetTableNo(rooms->TableHandle()), rooms);
  EXPECT_EQ(Selection(rooms), (std::set<int32_t>{roomRecs_[0].No, roomRecs_[1].No, roomRecs_[2].No}));
}

}  // namespace
}  // namespace dbtest
