/*
 * Checks deleting branches of a table join, labelling its nodes and fitting a condition to it. The
 * fixture builds a small join on GUESTS whose items refer to their parent items, and a request
 * root that holds the conditions. FitConditionToJoin is judged by its outcome: the comparison, and
 * whether the condition ends on a single field or on a field list.
 */
#include "uiframework/requests/join_model.h"

#include <gtest/gtest.h>

#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/rs_list.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/uiframework/requests/join_fixture.h"

namespace {

using namespace dbtest;

class JoinModelTest : public ::testing::Test {
 protected:
  // Items: GUESTS, ROOMS (from GUESTS by НОМЕР), BLOCKS (from ROOMS by КОРП),
  // and NOTES hung on GUESTS again.
  void SetUp() override {
    root.reset(NewRootReq(db.Guests(), rqAnd));
    join.reset(new tRSCollection(db.Guests(), root.get()));
    rooms = Link(join->Item(0), db.Guests(), gRoom, db.Rooms(), rRoom);
    blocks = Link(rooms, db.Rooms(), rBlock, db.Blocks(), bBlock);
    // This becomes item 3: ROOMS once more, but parented by item 0, so it does not depend on the
    // branch that starts at item 1.
    Link(join->Item(0), db.Guests(), gRoom, db.Rooms(), rRoom);
  }
  tRSItem* Link(tRSItem* parent, TObject* from, int16_t out, TObject* to, int16_t in) {
    return jointest::Link(join.get(), parent, from, out, to, in);
  }
  tLimitReq* Condition(RequestType op, int16_t field) {
    return static_cast<tLimitReq*>(NewRequest(root.get(), op, nullptr, field, nullptr, nullptr));
  }

  RequestDb db;
  Owned<tRootReq> root;
  Owned<tRSCollection> join;
  tRSItem* rooms = nullptr;
  tRSItem* blocks = nullptr;
};

TEST_F(JoinModelTest, DeletingATableTakesTheTablesReachedThroughIt) {
  // Item 1 is the first ROOMS and BLOCKS hangs below it, so two of the four items go and the
  // former item 3 moves up to index 1.
  DeleteJoinSubtree(join.get(), 1);
  ASSERT_EQ(join->Count(), 2);
  EXPECT_EQ(join->Item(1)->Parent(), join->Item(0));
  DeleteJoinSubtree(join.get(), 0);  // the condition's own table stays
  EXPECT_EQ(join->Count(), 2);
}

TEST_F(JoinModelTest, NodeTextsNameTheTableAndTheNodeName) {
  EXPECT_EQ(JoinNodeText(join->Item(0)).empty(), false);
  blocks->SetTitle("Корпус");
  // With position 0, rfind can match only at the very start, so this is a prefix test.
  EXPECT_EQ(JoinNodeText(blocks).rfind("Корпус : ", 0), 0u) << JoinNodeText(blocks);
}

TEST_F(JoinModelTest, ConditionIsFittedToTheJoin) {
  const int first = FindFirstGrpOpF1(db.Guests());
  ASSERT_GT(first, 0);
  EXPECT_NE(FindFirstGrpOpF2(db.Guests(), first), first);
  const struct {
    RequestType op;
    bool function;
    bool single;  // the join has only the condition's table
    RequestType fitted;
  } cases[] = {
      {slEqual, false, false, slEntryInList},
      {slNotEntryInList, false, false, slNotEntryInList},
      {slDistinct, false, true, slDistinct},
      {slDistinct, true, true, slEntryInList},
  };
  for (const auto& c : cases) {
    tLimitReq* cond = Condition(c.op, gAge);
    // Starting from first gives the last check its force: the group field has to move to the
    // answer of FindFirstGrpOpF2, shown above to differ from first.
    if (c.function) cond->SetGroupField(static_cast<int16_t>(first));
    Owned<tRSCollection> one(new tRSCollection(db.Guests(), root.get()));
    FitConditionToJoin(cond, c.single ? one.get() : join.get());
    EXPECT_EQ(cond->LimitOp(), c.fitted) << c.op;
    // Only a distinct comparison on a lone table without a function keeps a plain field number;
    // the other cases get FieldNo -1 and a list of one field.
    if (c.single && !c.function) {
      EXPECT_EQ(cond->FieldNo(), first);
      EXPECT_EQ(cond->FieldList(), nullptr);
    } else {
      EXPECT_EQ(cond->FieldNo(), -1);
      ASSERT_NE(cond->FieldList(), nullptr);
      EXPECT_EQ(cond->FieldList()->Fields, std::vector<int16_t>{static_cast<int16_t>(first)});
    }
    if (c.function) EXPECT_EQ(cond->GroupField(), FindFirstGrpOpF2(db.Guests(), first));
  }
}

}  // namespace
