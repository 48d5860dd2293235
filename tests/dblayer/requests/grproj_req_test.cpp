// The group-match kind on guests and rooms against a brute-force
// evaluation, its checks and set-up, and the building of such a request.
#include "dblayer/requests/grproj_req.h"

#include <gtest/gtest.h>

#include "dblayer/requests/dop_req.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/requests/kind_fixture.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;

constexpr int kRoomCount = 40;

// The generated floors, rooms and ages are kept in vectors beside the database, so the expected
// answers are computed from the same values without running a request.
class GrProjKind : public kindtest::KindDb {
 protected:
  void SetUp() override {
    RegisterGrProjKind();
    // A fixed seed gives the same rooms and guests on each run.
    std::mt19937 rnd(3);
    for (int i = 0; i < kRoomCount; ++i) floors.push_back(static_cast<int16_t>(1 + rnd() % 4));
    db.AddMany("ROOMS", kRoomCount, [&](int i, tIARecord* r) {
      const int32_t n = i + 1;
      RequestDb::Put(r, rRoom, &n);
      RequestDb::Put(r, rFloor, &floors[static_cast<size_t>(i)]);
    });
    for (int i = 0; i < 150; ++i) {
      // Numbers run from 1 to 55 while 40 rooms exist, so a guest in room 41 to 55 has no match.
      rooms.push_back(static_cast<int32_t>(1 + rnd() % (kRoomCount + 15)));  // some rooms do not exist
      ages.push_back(static_cast<int16_t>(18 + rnd() % 60));
    }
    db.AddMany("GUESTS", 150, [&](int i, tIARecord* r) {
      const int32_t id = i + 1;
      RequestDb::Put(r, gGuest, &id);
      RequestDb::Put(r, gRoom, &rooms[static_cast<size_t>(i)]);
      RequestDb::Put(r, gAge, &ages[static_cast<size_t>(i)]);
    });
  }
  void TearDown() override { UnRegisterGrProjKind(); }

  // Guest numbers are vector positions plus 1, as SetUp stores them.
  kindtest::Set Which(const std::function<bool(int32_t room, int16_t age)>& test) const {
    kindtest::Set out;
    for (size_t i = 0; i < rooms.size(); ++i) {
      if (test(rooms[i], ages[i])) out.insert(static_cast<int32_t>(i + 1));
    }
    return out;
  }
  // The range check comes first and guards the index: room 45 would read past the 40 floors.
  bool RoomOnFloor(int32_t room, int16_t floor) const {
    return room <= kRoomCount && floors[static_cast<size_t>(room - 1)] == floor;
  }
  tReqLimit* FloorIs(int16_t floor) {
    tReqLimit* sub = NewReqLimit(db.Rooms(), nullptr, rqAnd);
    sub->Insert(new tLimitReq(0, slEqual, rFloor, Int(floor), nullptr, nullptr));
    return sub;
  }

  std::vector<int16_t> floors;
  std::vector<int32_t> rooms;
  std::vector<int16_t> ages;
};

TEST_F(GrProjKind, MatchesAgainstBruteForce) {
  struct Case {
    const char* what;
    lOperation op;
    std::function<tRequest*()> extra;
    std::function<bool(int32_t, int16_t)> keep;
  };
  const std::vector<Case> cases = {
      {"guests whose room exists", opAnd, [] { return nullptr; }, [](int32_t room, int16_t) { return room <= kRoomCount; }},
      {"restricted to the second floor", opAnd, [&] { return FloorIs(2); },
       [&](int32_t room, int16_t) { return RoomOnFloor(room, 2); }},
      {"a logical extra request becomes the restriction", opAnd,
       [&] {
         // This is a bare OR of two conditions, built without naming a table; its field numbers
         // get their meaning from ROOMS, the target of the match.
         auto* any = new tLogicReq(0, false, opOr);
         any->InsertBefore(new tLimitReq(0, slEqual, rFloor, Int(1), nullptr, nullptr), nullptr);
         any->InsertBefore(new tLimitReq(0, slEqual, rFloor, Int(3), nullptr, nullptr), nullptr);
         return any;
       },
       [&](int32_t room, int16_t) { return RoomOnFloor(room, 1) || RoomOnFloor(room, 3); }},
      {"under OR the matching guests are added", opOr, [&] { return FloorIs(4); },
       [&](int32_t room, int16_t age) { return age < 30 || RoomOnFloor(room, 4); }},
  };
  for (const Case& c : cases) {
    auto root = Root(c.op);
    // The OR case needs a result to add to. This condition enters the root first, and the match
    // request still ends up in front of it, as the pFirst check shows.
    if (c.op == opOr) root->Insert(new tLimitReq(0, slLess, gAge, Int(30), nullptr, nullptr));
    tUserReq* node = CreateMutliFieldTransferReq(root.get(), db.e.db->Schema(), "GUESTS", "ROOMS",
                                                 {FieldPair("НОМЕР", "НОМЕР")}, c.extra());
    EXPECT_EQ(root->pFirst(), node);
    EXPECT_EQ(Run(root.get()), Which(c.keep)) << c.what;
  }
}

TEST_F(GrProjKind, FaultyPairsMakeTheRequestInvalid) {
  auto root = Root(opAnd);
  tUserReq* node = CreateMutliFieldTransferReq(root.get(), db.e.db->Schema(), "GUESTS", "ROOMS",
                                               {FieldPair("НОМЕР", "НОМЕР"), FieldPair("NAME", "ЭТАЖ")}, nullptr);
  tGrProjRequest* h = GetGrProjRequest(node);
  ASSERT_NE(h, nullptr);
  node->SetUp();
  EXPECT_TRUE(node->Invalid()) << "a text paired with an integer";
  // The mismatched pair is gone from both lists and the good one stays, yet the request remains
  // invalid: matching by fewer fields than asked could select more guests.
  EXPECT_EQ(h->SrcList.Fields, std::vector<int16_t>{gRoom});
  EXPECT_EQ(h->DstList.Fields, std::vector<int16_t>{rRoom});

  h->DstList.Fields.push_back(rFloor);
  int bad = 0;
  std::string message;
  EXPECT_FALSE(ValidDataEx(h->SrcList, h->DstList, bad, message, false));
  EXPECT_EQ(message, "Указано разное количество полей в подсхемах: 1 и 2");
  EXPECT_EQ(h->DstList.Fields.size(), 2u) << "the lists are kept, never emptied into a match of all";
  node->SetUp();
  EXPECT_TRUE(node->Invalid());
  // LocalApply takes the record set as a raw pointer by reference and leaves it null when it
  // throws, so the smart pointer gives it up first and nothing is freed here afterwards.
  Owned<tMAB> all(mdbapi::GetPreFilteredRelTable(db.Guests(), true));
  tMAB* r = all.release();
  EXPECT_THROW(node->LocalApply(r), EError) << "an invalid list never widens a result";
  EXPECT_EQ(r, nullptr);

  h->DstList.Fields = {rRoom};
  h->SrcList.Fields.push_back(gName);
  h->DstList.Fields.push_back(rFloor);
  EXPECT_FALSE(ValidDataEx(h->SrcList, h->DstList, bad, message, true));
  // Pairs count from 0: room with room is pair 0 and fits, name with floor is pair 1 and fails.
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(message, "Пара полей должна быть одинакового типа:  поле NAME подсхемы GUESTS и поле ЭТАЖ подсхемы ROOMS");
}

TEST_F(GrProjKind, ChangingTheTargetResetsTheLists) {
  auto root = Root(opAnd);
  tUserReq* node = CreateMutliFieldTransferReq(root.get(), db.e.db->Schema(), "GUESTS", "ROOMS",
                                               {FieldPair("НОМЕР", "НОМЕР")}, FloorIs(2));
  tGrProjRequest* h = GetGrProjRequest(node);
  const std::string text = node->GetVisParams(false).Text;
  EXPECT_NE(text.find("совпадает с таблицей\x02Комнаты\x03по\x02группе полей\x01с ограничениями\x03"), std::string::npos);
  // The restriction is written in field numbers of the target table, so it can stay for the same
  // descriptor but is dropped for another, along with the chosen pairs.
  h->ChangeDstSub(db.Rooms());
  EXPECT_NE(h->Dop->GetDopReq(), nullptr) << "the same table keeps everything";
  h->ChangeDstSub(db.Blocks());
  // Both lists go back to a single 0 and so keep equal lengths.
  EXPECT_EQ(h->SrcList.Fields, std::vector<int16_t>{0});
  EXPECT_EQ(h->DstList.Fields, std::vector<int16_t>{0});
  EXPECT_EQ(h->Dop->GetDopReq(), nullptr);
  EXPECT_EQ(h->Dop->pSub(), db.Blocks());
  EXPECT_EQ(ErrorText([&] { node->set_Attr("GrProjReq", Variant(1)); }),
            "Изменение свойства \"GrProjReq\" невозможно, т. к. оно запрещено для записи.");

  // The copy is taken after the change of table, so it must show BLOCKS and not the ROOMS the
  // request began with.
  Owned<tUserReq> copy(node->CopyInstance());
  ASSERT_NE(GetGrProjRequest(copy.get()), nullptr);
  EXPECT_EQ(GetGrProjRequest(copy.get())->DstList.Sub, db.Blocks());
  EXPECT_EQ(ErrorText([&] {
              // The missing table is reported even though no root is given; the extra request has
              // already been built by then.
              CreateMutliFieldTransferReq(nullptr, db.e.db->Schema(), "GUESTS", "НЕТ", {}, FloorIs(1));
            }),
            "Создание запроса на совпадение по группе полей: Таблица \"НЕТ\" не найдена.");
}

}  // namespace
