/*
 * Checks how access levels typed into an input box are parsed and spread over a branch of a
 * request tree. The fixture swaps InputQueryProc for a scripted answerer, so EditItemRights runs
 * without a dialog and gAsked counts the answers it took. That hook and UserAccessLevel are
 * globals, so TearDown puts them back for the tests that follow.
 */
#include "uiframework/requests/item_rights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "descriptions/db_const.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/cnf_hnd.h"

namespace {

using namespace dbtest;

// The level sits in bits 8 to 15 of the property flags: the shift drops the low byte and the cast
// drops whatever lies above, so 0x0503 gives 5.
uint8_t Level(TObject* node) { return static_cast<uint8_t>(GetReqProperty(node).Flags >> 8); }

// The answers the input box gives, in order; past the last it is cancelled.
std::vector<std::string> gAnswers;
size_t gAsked = 0;
bool Answer(const std::string&, const std::string&, std::string& text) {
  if (gAsked >= gAnswers.size()) return false;
  text = gAnswers[gAsked++];
  return true;
}

class ItemRightsTest : public ::testing::Test {
 protected:
  // root → list (5) → conditions at 4 and 1, and a nested list (7) with a
  // condition at 9.
  void SetUp() override {
    saved_ = InputQueryProc;
    InputQueryProc = &Answer;
    // Only the position is rewound: gAnswers keeps the previous test's script, so a test that may
    // reach the box sets its own.
    gAsked = 0;
    UserAccessLevel = 0;
    root.reset(NewRootReq(db.Guests(), rqAnd));
    list = NewLogicReq(root.get(), nullptr, rqAnd);
    high = NewRequest(list, slEqual, nullptr, gAge, nullptr, nullptr);
    low = NewRequest(list, slEqual, nullptr, gAge, nullptr, nullptr);
    nested = NewLogicReq(list, nullptr, rqOr);
    deep = NewRequest(nested, slEqual, nullptr, gAge, nullptr, nullptr);
    SetReqRPL(list, 5);
    SetReqRPL(high, 4);
    SetReqRPL(low, 1);
    SetReqRPL(nested, 7);
    SetReqRPL(deep, 9);
  }
  void TearDown() override {
    InputQueryProc = saved_;
    UserAccessLevel = 0;
  }

  TInputQueryProc saved_ = nullptr;
  RequestDb db;
  Owned<tRootReq> root;
  tRequest* list = nullptr;
  tRequest* high = nullptr;
  tRequest* low = nullptr;
  tRequest* nested = nullptr;
  tRequest* deep = nullptr;
};

TEST_F(ItemRightsTest, LevelsAreParsedFrom0To255) {
  const struct {
    const char* text;
    bool ok;
    int level;
  } cases[] = {{"0", true, 0}, {"255", true, 255}, {"3", true, 3}, {"256", false, 0},
               {"abc", false, 0}, {"", false, 0}, {"-1", false, 0}, {"1000", false, 0}};
  for (const auto& c : cases) {
    uint8_t level = 0;
    EXPECT_EQ(ParseAccessLevel(c.text, level), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(level, c.level) << c.text;
  }
}

TEST_F(ItemRightsTest, WrongAnswersAskAgainAndANewLevelOnlyLowersTheBranch) {
  ShownMessages messages;
  // The first two answers are refused with one message each and the third is taken. Each node then
  // keeps the smaller of its old level and 3: 4, 7 and 9 drop, while 1 stays.
  gAnswers = {"256", "abc", "3"};
  EXPECT_TRUE(EditItemRights(list));
  EXPECT_EQ(gAsked, 3u);
  EXPECT_EQ(messages.texts, std::vector<std::string>(
                                2, "Необходимо ввести число не меньше 0 и не больше 255."));
  EXPECT_EQ(Level(list), 3);
  EXPECT_EQ(Level(high), 3);
  EXPECT_EQ(Level(low), 1);
  EXPECT_EQ(Level(nested), 3);
  EXPECT_EQ(Level(deep), 3);
}

TEST_F(ItemRightsTest, UsersFromLevel2AndCancelsChangeNothing) {
  // This answer is valid and waiting, so a level 2 user who reached the box would leave gAsked at
  // 1.
  gAnswers = {"0"};
  UserAccessLevel = 2;
  EXPECT_FALSE(EditItemRights(list));
  EXPECT_EQ(gAsked, 0u);
  UserAccessLevel = 1;
  // With the script empty, Answer returns false without counting, so here a gAsked of 0 goes with
  // a cancelled box.
  gAnswers.clear();
  EXPECT_FALSE(EditItemRights(list));
  EXPECT_EQ(gAsked, 0u);
  EXPECT_EQ(Level(list), 5);
}

}  // namespace
