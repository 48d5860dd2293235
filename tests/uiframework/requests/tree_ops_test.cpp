#include "uiframework/requests/tree_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_kind.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/db_const.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/uiframework/requests/request_sentences.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"

namespace {

using namespace dbtest;

uint8_t Level(TObject* node) { return static_cast<uint8_t>(GetReqProperty(node).Flags >> 8); }

using reqtest::Sentences;

bool gKindsAccept = true;
bool AcceptsGuests(TObject*) { return gKindsAccept; }
bool RefusesAll(TObject*) { return false; }

class TreeOpsTest : public ::testing::Test {
 protected:
  // root → [cond A, list L (path GUESTS→ROOMS by НОМЕР) → [cond on ЭТАЖ], cond B]
  void SetUp() override {
    UserAccessLevel = 1;
    root.reset(NewRootReq(db.Guests(), rqAnd));
    a = NewRequest(nullptr, slEqual, nullptr, gAge, Int(30), nullptr);
    root->InsertBefore(a, nullptr);
    PTransferInfo path = NewTransInfo(2);
    path->Items[0] = {db.Guests(), -1, gRoom};
    path->Items[1] = {db.Rooms(), rRoom, -1};
    list = NewLogicReq(nullptr, path, rqAnd);
    root->InsertBefore(list, nullptr);
    floor = NewRequest(nullptr, slEqual, nullptr, rFloor, Int(2), nullptr);
    static_cast<tLogicReq*>(list)->InsertBefore(floor, nullptr);
    b = NewRequest(nullptr, slEqual, nullptr, gAge, Int(40), nullptr);
    root->InsertBefore(b, nullptr);
  }
  void TearDown() override { UserAccessLevel = 0; }
  const std::vector<tRequest*>& Top() { return root->Items(); }
  static std::vector<int> Places(TObject* node) { return NodeMenu(node).Places; }

  RequestDb db;
  Owned<tRootReq> root;
  tRequest *a = nullptr, *list = nullptr, *floor = nullptr, *b = nullptr;
};

TEST_F(TreeOpsTest, MenusOfferOnlyWhatTheNodeAllows) {
  struct Case {
    const char* what;
    std::function<TObject*()> node;
    std::vector<int> places;
  } cases[] = {
      {"root: new condition and list", [&] { return root.get(); }, {0, 1}},
      // A has no list before it (no "вправо") and its list is the root (no "влево").
      {"first condition", [&] { return a; }, {0, 1, 3}},
      // B follows the list L: it may go into it; it is last but under the root.
      {"condition after a list", [&] { return b; }, {0, 1, 3, 4}},
      // L follows a condition: "Сдвинуть список вправо" is left out.
      {"list after a condition", [&] { return list; }, {0, 1, 5}},
      // The only condition of L may leave it.
      {"last condition of a nested list", [&] { return floor; }, {0, 1, 3, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(Places(c.node()), c.places) << c.what;
  EXPECT_EQ(NodeMenu(a).First, 1040u);
  EXPECT_EQ(NodeMenu(list).First, 1024u);
}

TEST_F(TreeOpsTest, KindsRefusedByTheirTestAreLeftOutAndALaterKindStillCreatesItself) {
  RegisterUserReq("{KIND-A}", "Первый вид", &RefusesAll);
  RegisterUserReq("{KIND-B}", "", nullptr);  // no title: never offered
  RegisterUserReq("{KIND-C}", "Третий вид", &AcceptsGuests);
  const int base = static_cast<int>(UserReqKinds().size()) - 3;
  const tNodeMenu menu = NodeMenu(root.get());
  const std::vector<int> kinds(menu.Places.begin() + 2, menu.Places.end());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), menu.Count + base), 0);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), menu.Count + base + 1), 0);
  ASSERT_EQ(std::count(kinds.begin(), kinds.end(), menu.Count + base + 2), 1);
  // No kind of that identifier prepares the node: the choice is refused
  // and the tree stays as it was.
  EXPECT_THROW(RunNodeMenu(root.get(), menu, menu.Count + base + 2), EAbort);
  EXPECT_EQ(Top().size(), 3u);
  tUserKind kind{"{KIND-C}", "Третий вид", [](tUserReq*) {}};
  RegisterKind(kind);
  tRequest* made = RunNodeMenu(root.get(), menu, menu.Count + base + 2);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<tUserReq*>(made)->KindId(), "{KIND-C}");
  EXPECT_EQ(Top().front(), made) << "first item of the list";
  EXPECT_EQ(Level(made), 1);
  UnRegisterKind(kind);
  for (const char* id : {"{KIND-A}", "{KIND-B}", "{KIND-C}"}) UnRegisterUserReq(id);
}

TEST_F(TreeOpsTest, NewNodesAndCopiesGoWhereTheMenuSays) {
  tRequest* added = AddReq(root.get());
  EXPECT_EQ(Top().back(), added);
  auto* cond = static_cast<tLimitReq*>(added);
  EXPECT_EQ(cond->LimitOp(), slEqual);
  EXPECT_EQ(cond->FieldNo(), 1);
  EXPECT_FALSE(cond->HasPath());
  ASSERT_NE(cond->LoLimit(), nullptr);
  EXPECT_EQ(cond->LoLimit()->GetDataType(), indLongInt);
  EXPECT_TRUE(cond->LoLimit()->HasFlag(lfError)) << "empty";
  EXPECT_EQ(Level(added), 1);
  tRequest* after = AddListAfter(a);
  EXPECT_EQ(Top()[1], after);
  tRequest* copy = DoCopyReq(a);
  EXPECT_EQ(Top()[1], copy);
  EXPECT_EQ(static_cast<tLimitReq*>(copy)->FieldNo(), gAge);
  EXPECT_THROW(AddReq(a), EAbort) << "a condition is no list";
  EXPECT_THROW(DoCopyReq(root.get()), EAbort);
  tRequest* around = CreateAndMove(b);
  ASSERT_EQ(static_cast<tLogicReq*>(around)->Items().size(), 1u);
  EXPECT_EQ(static_cast<tLogicReq*>(around)->Items()[0], b);
}

TEST_F(TreeOpsTest, DeletionNeedsTheUsersLevel) {
  SetReqRPL(a, 0);  // below the user's level 1
  EXPECT_THROW(DeleteList(a), EAbort);
  SetReqRPL(a, 1);
  DeleteList(a);
  EXPECT_EQ(Top().size(), 2u);
  EXPECT_THROW(DeleteList(root.get()), EAbort);
}

TEST_F(TreeOpsTest, IndentAndUnIndentKeepTheTableANodeDesignates) {
  EXPECT_THROW(Indent(a), EAbort) << "nothing before it";
  EXPECT_THROW(Indent(list), EAbort) << "a condition before it";
  EXPECT_THROW(UnIndent(a), EAbort) << "already under the root";
  // B tests GUESTS, L's path leads to ROOMS: B's (empty) path does not
  // begin with L's, so nothing happens.
  Indent(b);
  EXPECT_EQ(Top().back(), b);
  // The floor condition leaves L: it reaches ROOMS by L's path, ending in
  // its own field.
  UnIndent(floor);
  ASSERT_EQ(Top().size(), 4u);
  EXPECT_EQ(Top()[2], floor);
  ASSERT_TRUE(floor->HasPath());
  EXPECT_EQ(floor->TransInfo()->Items.back().Table, db.Rooms());
  EXPECT_EQ(static_cast<tLimitReq*>(floor)->FieldNo(), rFloor);
  // And back: L's path is split off again.
  Indent(floor);
  ASSERT_EQ(static_cast<tLogicReq*>(list)->Items().size(), 1u);
  EXPECT_FALSE(floor->HasPath());
  EXPECT_EQ(static_cast<tLimitReq*>(floor)->FieldNo(), rFloor);
}

TEST_F(TreeOpsTest, EditedTreesStoreAndRecoverWithTheSameSentences) {
  RegisterRequestFactoryClasses();
  AddReq(list);
  AddListAfter(a);
  DoCopyReq(b);
  UnIndent(floor);
  GetReadyForEdit(root.get());
  std::vector<std::string> before;
  Sentences(root.get(), before);
  ASSERT_EQ(before.size(), 8u);
  TDBSelectConnection connection{db.e.db};
  TMemoryStream s;
  SaveRequestToXML(root.get(), s);
  s.SetPosition(0);
  Owned<tRootReq> back(LoadRequestFromXMLStream(&connection, s));
  ASSERT_NE(back.get(), nullptr);
  GetReadyForEdit(back.get());
  std::vector<std::string> after;
  Sentences(back.get(), after);
  EXPECT_EQ(after, before);
}

}  // namespace
