// Result-set field lists over GUESTS -> ROOMS -> BLOCKS: numbering, texts,
// stored forms and the merge they build.
#include "dblayer/requests/rs_list.h"

#include <gtest/gtest.h>

#include <string>

#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/joiner.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/smab.h"
#include "lib/objects/object_stream.h"
#include "lib/objects/paged_stream.h"
#include "tests/dblayer/requests/limit_values.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/fixed_bytes.h"

namespace {

using namespace dbtest;

// Returns the whole stream from its start, whatever the position was, and leaves the position
// behind the last byte. The length passes through uint16_t, so this serves only streams shorter
// than 64 KB.
std::string Bytes(objlib::tRamStream& s) {
  std::string out(static_cast<size_t>(s.GetSize()), '\0');
  s.Seek(0);
  if (!out.empty()) s.Read(out.data(), static_cast<uint16_t>(out.size()));
  return out;
}

// Each test gets a fresh three-item list built with the request in root. Members are destroyed in
// reverse order, so the list goes before that request, and both go before db. rooms and blocks
// point at items handed to the list and are not freed here.
class RsList : public ::testing::Test {
 protected:
  // Items: 1 GUESTS, 2 ROOMS (from GUESTS by НОМЕР), 3 BLOCKS (from ROOMS
  // by КОРП).
  void SetUp() override {
    root.reset(NewRootReq(db.Guests(), rqAnd));
    list.reset(new tRSCollection(db.Guests(), root.get()));
    rooms = Link(nullptr, db.Guests(), gRoom, db.Rooms(), rRoom);
    blocks = Link(rooms, db.Rooms(), rBlock, db.Blocks(), bBlock);
  }
  // The path leaves the first table by field out and enters the second by field in, with -1 at the
  // outer ends where no field is used. A null parent means item 0, which the list has from its
  // construction.
  tRSItem* Link(tRSItem* parent, TObject* from, int16_t out, TObject* to, int16_t in) {
    PTransferInfo path = NewTransInfo(2);
    path->Items[0] = {from, -1, out};
    path->Items[1] = {to, in, -1};
    auto* item = new tRSItem(parent != nullptr ? parent : list->Item(0), path);
    list->Add(item);
    return item;
  }

  RequestDb db;
  Owned<tRootReq> root;
  Owned<tRSCollection> list;
  tRSItem* rooms = nullptr;
  tRSItem* blocks = nullptr;
};

// Fields are numbered from 1 straight through the items: 1 to 8 are GUESTS, 9 to 11 ROOMS, 12 and
// 13 BLOCKS. So 13 is item 3, field 13 - 11 = 2.
TEST_F(RsList, NumbersFieldsAcrossItems) {
  const int guests = 8;  // GUESTS' fields
  EXPECT_EQ(JTableNo(list.get(), guests), 1);
  EXPECT_EQ(JFieldNo(list.get(), guests), guests);
  EXPECT_EQ(JTableNo(list.get(), guests + 1), 2);
  EXPECT_EQ(JFieldNo(list.get(), guests + 1), 1);
  EXPECT_EQ(JTableNo(list.get(), guests + 3 + 2), 3);
  EXPECT_EQ(JFieldNo(list.get(), guests + 3 + 2), bTitle);
  for (int n : {0, -1, guests + 3 + 2 + 1}) {
    EXPECT_EQ(JTableNo(list.get(), n), -1) << n;
    EXPECT_EQ(JFieldNo(list.get(), n), -1) << n;
  }
  EXPECT_EQ(JTableNo(nullptr, 1), -1);
  // And back from item and field, only inside the list.
  for (int n = 1; n <= guests + 3 + 2; ++n)
    EXPECT_EQ(JListFieldNo(list.get(), JTableNo(list.get(), n), JFieldNo(list.get(), n)), n);
  // Items 0 and 4 lie outside the list, the other pairs outside their table. Without a check on
  // the field, field 9 of GUESTS would come out as 9, which is the first field of ROOMS.
  for (auto [item, field] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, guests + 1}, {2, 4}})
    EXPECT_EQ(JListFieldNo(list.get(), item, field), -1) << item << "/" << field;
  EXPECT_EQ(JListFieldNo(nullptr, 1, 1), -1);
  rooms->SetTitle("Комната");
  std::string name;
  rsFieldName(list.get(), guests + rFloor, name);
  EXPECT_EQ(name, "ЭТАЖ[Комната]");
  // The string still holds the name from the call above, so this shows that an unknown number
  // clears it.
  rsFieldName(list.get(), 99, name);
  EXPECT_EQ(name, "");
  EXPECT_EQ(rsFieldLength(list.get(), gName), 21);
}

// Three titles of 20 characters need 62 with their commas, so only the first is kept and dots
// stand for the rest. With the short titles the text is 20 + 2 + 2 = 24 characters and stays
// whole.
TEST_F(RsList, TableNamesEndInDotsBeforeThirtyCharacters) {
  list->Item(0)->SetTitle(std::string(20, 'A'));
  rooms->SetTitle(std::string(20, 'B'));
  blocks->SetTitle(std::string(20, 'C'));
  std::string names;
  rsListTBNames(list.get(), names);
  EXPECT_EQ(names, std::string(20, 'A') + ",...");
  rooms->SetTitle("B");
  blocks->SetTitle("C");
  rsListTBNames(list.get(), names);
  EXPECT_EQ(names, std::string(20, 'A') + ",B,C");
}

TEST_F(RsList, StoredFormsRoundTrip) {
  PFieldList fields = NewFieldList(db.Guests(), 3);
  fields->Fields = {gName, -1, 8 + rFloor};
  objlib::tRamStream first(1, 256);
  WriteRSFieldList(first, list.get(), fields);
  DisposeFieldList(fields);
  first.Seek(0);
  PFieldList read = ReadRSFieldList(first, list.get());
  EXPECT_EQ(read->Fields, (std::vector<int16_t>{gName, -1, 8 + rFloor}));
  EXPECT_EQ(read->Owner, db.Guests());
  objlib::tRamStream second(1, 256);
  WriteRSFieldList(second, list.get(), read);
  DisposeFieldList(read);
  EXPECT_EQ(Bytes(second), Bytes(first));

  // A function field of function 0 is stored as -1 alone; others in full.
  objlib::tRamStream none(1, 64), full(1, 64);
  WriteFieldFunc(none, 8 + rFloor, list.get());
  EXPECT_EQ(Bytes(none), Fixed16(0xFFFF));
  // The function sits in the upper 16 bits and the list's field number in the lower 16, so
  // function 0 leaves the bare field number used above.
  WriteFieldFunc(full, (3 << 16) | (8 + rFloor), list.get());
  full.Seek(0);
  int32_t func = 0;
  ReadFieldFunc(full, list.get(), func);
  EXPECT_EQ(func, (3 << 16) | (8 + rFloor));

  // An item index past the items reads as no field.
  objlib::tRamStream far(1, 64);
  // ЭТАЖ is a real field of ROOMS, so it is the index 7 in a list of three items that turns the
  // entry into -1.
  rslist::WriteFieldList(far, {"", "", {{7, "ЭТАЖ"}}});
  far.Seek(0);
  PFieldList none2 = ReadRSFieldList(far, list.get());
  EXPECT_EQ(none2->Fields, (std::vector<int16_t>{-1}));
  DisposeFieldList(none2);
}

TEST_F(RsList, LinksApplyOnlyWhenTheyCountTheItems) {
  // Entry i is the zero-based index of item i's parent, -1 for none: ROOMS hangs on item 0, BLOCKS
  // on item 1. Two links for three items change nothing, while {-1, 0, 0} moves BLOCKS to item 0.
  EXPECT_EQ(list->Links(), (std::vector<int16_t>{-1, 0, 1}));
  list->ApplyLinks({-1, -1});
  EXPECT_EQ(list->Links(), (std::vector<int16_t>{-1, 0, 1}));
  list->ApplyLinks({-1, 0, 0});
  EXPECT_EQ(blocks->Parent(), list->Item(0));
}

TEST_F(RsList, StoredListsLoadAndStoreAgainByteForByte) {
  rooms->SetTitle("Комната");
  objlib::tRamStream first(1, 1024);
  first.Put(list.get());
  first.Seek(0);
  Owned<objlib::tSObject> loaded(first.Get());
  auto* back = dynamic_cast<tRSCollection*>(loaded.get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(back->Links(), (std::vector<int16_t>{-1, 0, 1}));
  EXPECT_EQ(back->Item(1)->Title(), "Комната");
  EXPECT_EQ(back->Item(2)->GetTableDescr(), db.Blocks());
  EXPECT_EQ(back->Item(2)->Path()->Items[0].DstField, rBlock);
  objlib::tRamStream second(1, 1024);
  second.Put(back);
  const std::string bytes = Bytes(first);
  EXPECT_EQ(Bytes(second), bytes);

  // Links that do not count the items leave every item without parent.
  std::string fewer = bytes.substr(0, bytes.size() - 8) + Fixed16(2) + Fixed16(0xFFFF) + Fixed16(0);
  // The stored list ends in a 16-bit count and three 16-bit links, 2 + 3 * 2 = 8 bytes. In fewer
  // they give way to a count of 2 and the links -1 and 0, while the items stay intact.
  objlib::tRamStream third(1, 1024);
  third.Write(fewer.data(), static_cast<uint16_t>(fewer.size()));
  third.Seek(0);
  Owned<objlib::tSObject> unlinked(third.Get());
  EXPECT_EQ(static_cast<tRSCollection*>(unlinked.get())->Links(),
            (std::vector<int16_t>{-1, -1, -1}));

  // Every cut and flipped byte loads something well formed or fails with a
  // stream error.
  ForEachDamagedCopy(bytes, {0x01, 0x80}, [](const std::string& bad) {
    objlib::tRamStream in(1, 1024);
    if (!bad.empty()) in.Write(bad.data(), static_cast<uint16_t>(bad.size()));
    in.Seek(0);
    // Only ESException is an accepted failure; another exception leaves the test body and fails
    // it.
    try {
      FreeObject(in.Get());
    } catch (const ESException&) {
    }
  });

  // Request trees have no stored form: an item with a request is refused.
  rooms->SetReq(NewRootReq(db.Rooms(), rqAnd));
  objlib::tRamStream refused(1, 1024);
  EXPECT_THROW(refused.Put(list.get()), objlib::EStreamException);
}

TEST_F(RsList, CopiesKeepItemsTitlesAndRequests) {
  rooms->SetTitle("Комната");
  tRootReq* own = NewRootReq(db.Rooms(), rqAnd);
  NewRequest(own, slEqual, nullptr, rFloor, IntLimit(2), nullptr);
  rooms->SetReq(own);
  Owned<tRSCollection> copy(CopyRSList(list.get()));
  ASSERT_EQ(copy->Count(), 3);
  EXPECT_EQ(copy->Links(), list->Links());
  EXPECT_EQ(copy->Item(1)->Title(), "Комната");
  ASSERT_NE(copy->Item(1)->Request(), nullptr);
  EXPECT_NE(copy->Item(1)->Request(), own);
  // The copied request must refer to the copied list; with Data still at the source list, the copy
  // would depend on that list staying alive.
  EXPECT_EQ(static_cast<tRootReq*>(copy->Item(1)->Request())->FieldInfo().Data, copy.get());
  EXPECT_EQ(CopyRSList(nullptr), nullptr);
}

TEST_F(RsList, TheMergeFollowsTheItems) {
  Owned<tRSCollection> single(new tRSCollection(db.Guests(), root.get()));
  EXPECT_EQ(CreateJoinByRSList(single.get(), nullptr), nullptr);
  // Guests 1 .. 4 in rooms 101 .. 104 of blocks 1, 1, 2, 2.
  for (int32_t i = 1; i <= 4; ++i) {
    db.Add("GUESTS", [&](tIARecord* r) {
      r->SetAsIntegerByNumber(gGuest, i);
      r->SetAsIntegerByNumber(gRoom, 100 + i);
    });
    db.Add("ROOMS", [&](tIARecord* r) {
      r->SetAsIntegerByNumber(rRoom, 100 + i);
      r->SetAsIntegerByNumber(rBlock, (i + 1) / 2);
    });
  }
  for (int32_t b = 1; b <= 2; ++b) {
    db.Add("BLOCKS", [&](tIARecord* r) { r->SetAsIntegerByNumber(bBlock, b); });
  }
  // The condition on the ROOMS item lets two of the four rooms through, so merging four guests
  // must give two records.
  tRootReq* own = NewRootReq(db.Rooms(), rqAnd);
  NewRequest(own, slGreat, nullptr, rRoom, IntLimit(102), nullptr);  // rooms 103, 104
  own->SetUp();
  rooms->SetReq(own);
  Owned<tJoiner> joiner(CreateJoinByRSList(list.get(), nullptr));
  ASSERT_NE(joiner, nullptr);
  ASSERT_EQ(list->Tables().size(), 3u);
  EXPECT_EQ(joiner->JoinResult()->ItemsCount(), 2);
  EXPECT_GE(fnJoin(joiner.get(), list.get(), 8 + rFloor), 0);
  EXPECT_EQ(fnJoin(joiner.get(), list.get(), 99), -1);

  // The same list carried by the request's root.
  root->SetRSList(list.release());
  // After release() the root holds the list and the fixture's pointer is empty, so the fixture
  // does not delete it and nothing below may go through list.
  root->SetUp();
  EXPECT_FALSE(root->Invalid());
  tJoiner* carried = nullptr;
  root->ApplyJoin(carried, nullptr);
  Owned<tJoiner> owned(carried);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->JoinResult()->ItemsCount(), 2);
}

}  // namespace
