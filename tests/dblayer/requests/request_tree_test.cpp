// Request trees without application: structure, paths, set-up and pruning,
// the texts of nodes and limits, relative dates, copies of limits and the
// registry of user request kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_req.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;

// One stop of a path, with its members in the order tTransferEntry takes them: the table, the
// field by which the path arrives there and the field by which it leaves. The tests write -1 where
// a step has no such field.
struct Step {
  TObject* table;
  int16_t in;
  int16_t out;
};

// Lets a test write a path as a literal, for example {GUESTS, -1, gRoom}, {ROOMS, rRoom, -1} for
// the link from a guest to the room. The entries keep the order of the list. The tests hand the
// result to SetUpTransfer and do not free it themselves.
PTransferInfo Path(std::initializer_list<Step> steps) {
  PTransferInfo path = NewTransInfo(static_cast<uint16_t>(steps.size()));
  size_t i = 0;
  for (const Step& s : steps) path->Items[i++] = tTransferEntry{s.table, s.in, s.out};
  return path;
}

// Collects the texts that nodes report with NotifyInvalid on `root`.
struct InvalidLog {
  // Grows in the order of the reports and is not emptied here; a test that counts the reports of
  // one node clears it first.
  std::vector<std::string> texts;
  // Static, because the handler gets its object as a plain pointer. Data is cast without a check,
  // so this may be installed only for kEvNotifyInvalid.
  static void Take(void* self, TComEvent& event) {
    static_cast<InvalidLog*>(self)->texts.push_back(
        static_cast<tEvent_NotifyInvalid*>(event.Data)->Text);
  }
  // The handler keeps the address of this log, so the log must stay where it is as long as nodes
  // under `root` may report.
  void Watch(tRootReq* root) {
    InstallEventHandler(root, kEvNotifyInvalid, ProcToEventHandler(this, &Take));
  }
};

// gtest builds a new fixture for each test, so each starts with its own database. The roots are
// locals of the test bodies and go before `db`, whose table descriptors they point to.
class RequestTree : public ::testing::Test {
 protected:
  Owned<tRootReq> Root(TObject* table, lOperation op = opAnd) {
    return Owned<tRootReq>(new tRootReq(0, false, op, table));
  }
  RequestDb db;
};

// Returns the children by value, so a comparison works on a snapshot of the order at that moment.
std::vector<tRequest*> Items(tLogicReq* node) { return node->Items(); }

// Follows three nodes through the two ways of inserting. Insert puts a node first; InsertBefore
// puts it before the given child, or last when that is null or no child of this parent. A node has
// one parent at a time, so each insertion also takes it out of its old place.
TEST_F(RequestTree, InsertAndInsertBeforeMoveNodesBetweenParents) {
  auto root = Root(db.Guests());
  auto* a = new tLogicReq(0, false, opOr);
  auto* b = new tLogicReq(0, false, opAnd);
  auto* c = new tLimitReq(0, slNone, -1, nullptr, nullptr, nullptr);
  root->Insert(a);
  root->Insert(b);
  EXPECT_EQ(Items(root.get()), (std::vector<tRequest*>{b, a})) << "Insert puts the node first";
  root->InsertBefore(c, nullptr);
  EXPECT_EQ(Items(root.get()), (std::vector<tRequest*>{b, a, c}))
      << "no node to insert before: last";
  // c is already a child of the root, so it must leave the last place before it enters the first;
  // otherwise it would be listed twice.
  root->InsertBefore(c, b);
  EXPECT_EQ(Items(root.get()), (std::vector<tRequest*>{c, b, a}));
  a->Insert(c);
  EXPECT_EQ(Items(root.get()), (std::vector<tRequest*>{b, a})) << "a node with a parent moves";
  EXPECT_EQ(c->Parent(), a);
  root->InsertBefore(b, c);  // c is no child of the root: b goes last
  EXPECT_EQ(Items(root.get()), (std::vector<tRequest*>{a, b}));
  EXPECT_EQ(root->pFirst(), a);
  // c is still attached here. Its destructor has to unlink it, or a would keep a pointer to a
  // freed node.
  FreeObject(c);
  EXPECT_TRUE(a->Items().empty()) << "a freed child leaves its parent";
  // Delete only unlinks: b lives on without a parent, which is why the test can still ask it for
  // one and must free it itself.
  root->Delete(b);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(Items(root.get()), (std::vector<tRequest*>{a}));
  FreeObject(b);
}

TEST_F(RequestTree, NodesRebuiltFromAStoreJoinTheLoader) {
  auto root = Root(db.Guests());
  // pLoader is global state that SetLoader reads to find where a rebuilt node belongs. The
  // loader's kind decides the link: under a logic node the new node becomes a child, under a
  // condition it becomes the sub-request.
  pLoader = root.get();
  auto* first = new tLimitReq(0, slNone, -1, nullptr, nullptr, nullptr);
  auto* second = new tLogicReq(0, false, opOr);
  first->SetLoader();
  second->SetLoader();
  EXPECT_EQ(Items(root.get()), (std::vector<tRequest*>{first, second})) << "appended in load order";
  auto* condition = new tLimitReq(0, slDistinct, -1, nullptr, nullptr, nullptr);
  root->InsertBefore(condition, nullptr);
  pLoader = condition;
  auto* sub = new tReqLimit(0, false, opAnd);
  sub->SetLoader();
  EXPECT_EQ(sub->Owner(), condition) << "a sub-request is owned by the condition being loaded";
  // The sub-request is no child of the root; the way up leads through the condition that owns it.
  EXPECT_EQ(sub->GetRoot(), root.get());
  // Reset before the root goes, or the global would point to a freed node when a later test calls
  // SetLoader.
  pLoader = nullptr;
  FreeObject(sub);
}

TEST_F(RequestTree, IndentsNumberThePathFromTheRoot) {
  auto root = Root(db.Guests());
  auto* first = new tLogicReq(0, false, opAnd);
  auto* second = new tLogicReq(0, false, opOr);
  auto* leaf1 = new tLimitReq(0, slNone, -1, nullptr, nullptr, nullptr);
  auto* leaf2 = new tLimitReq(0, slNone, -1, nullptr, nullptr, nullptr);
  root->InsertBefore(first, nullptr);
  root->InsertBefore(second, nullptr);
  first->InsertBefore(leaf1, nullptr);
  first->InsertBefore(leaf2, nullptr);
  // Gives the nodes the numbers that GetIndent reads, so it has to follow the last insertion.
  // leaf2 is the second child of the first child, hence "1.2".
  root->Enumerate();
  const auto indent = [](tRequest* node) {
    std::string text;
    // Starts at -1 so that the root comes out at depth 0, its children at 1 and the leaves at 2.
    int depth = -1;
    node->GetIndent(text, depth);
    return text + "/" + std::to_string(depth);
  };
  EXPECT_EQ(indent(leaf2), "1.2/2");
  EXPECT_EQ(indent(root.get()), "*/0");
  EXPECT_EQ(indent(first), "1 [+]/1");
  EXPECT_EQ(indent(second), "2/1") << "no children: no collapse mark";
  // A global switch for the "[+]" mark; it is put back below so that other tests see the mark
  // again.
  VisibleCollapseSymbol = false;
  EXPECT_EQ(indent(first), "1/1");
  VisibleCollapseSymbol = true;

  EXPECT_EQ(root->GetVisParams(true).Text,
            "\x02*\x03выбрать записи, для которых\x02все условия выполнены\x03");
  // The attributes begin with a zero byte, so the expected string needs its explicit length; built
  // from the bare literal it would be empty.
  EXPECT_EQ(root->GetVisParams(true).Attr, std::string("\0\x01\x02", 3));
  // second is an opOr node, so its complement reads "none of the conditions holds". The union flag
  // adds the "sql [*]" piece.
  second->SetCompl(true);
  second->SetUseUnion(true);
  const TRequestVisParams vis = second->GetVisParams(true);
  // The literal is split before the 2 because a hex escape takes in every hex digit that follows:
  // "\x022" would be one character instead of #2 and the digit 2.
  EXPECT_EQ(vis.Text,
            "  \x02"
            "2\x03\x02sql [*]\x01[]\x01ни одно из условий не выполнено\x03");
  EXPECT_EQ(vis.Attr, std::string("\0\x01$ \x02", 5));
}

// A path has to start at the table its parent works on and needs a leaving and an arriving field
// for each link. A broken path marks the node invalid, and the mark climbs to the root.
TEST_F(RequestTree, PathsAreCheckedAgainstTheParentsTable) {
  auto root = Root(db.Guests());
  auto* node = new tLogicReq(0, false, opAnd);
  root->Insert(node);
  node->SetUpTransfer(Path({{db.Guests(), -1, gRoom}}));
  EXPECT_FALSE(node->HasPath()) << "a path of one step is no transfer";

  auto* inner = new tLogicReq(0, false, opAnd);
  node->Insert(inner);
  // node works on GUESTS, so a path for its child that starts at ROOMS is refused even though its
  // own link is complete. In the last two cases one end of the link is -1.
  const struct {
    const char* name;
    PTransferInfo path;
    bool valid;
  } cases[] = {
      {"one link", Path({{db.Guests(), -1, gRoom}, {db.Rooms(), rRoom, -1}}), true},
      {"two links",
       Path({{db.Guests(), -1, gRoom}, {db.Rooms(), rRoom, rBlock}, {db.Blocks(), bBlock, -1}}),
       true},
      {"foreign start", Path({{db.Rooms(), -1, rBlock}, {db.Blocks(), bBlock, -1}}), false},
      {"link without a leaving field", Path({{db.Guests(), -1, -1}, {db.Rooms(), rRoom, -1}}),
       false},
      {"link without an arriving field", Path({{db.Guests(), -1, gRoom}, {db.Rooms(), -1, -1}}),
       false},
  };
  for (const auto& c : cases) {
    inner->SetUpTransfer(c.path);
    // Set-up starts at the root, not at inner, because the mark on the parents is checked as well.
    root->SetUp();
    EXPECT_EQ(!inner->Invalid(), c.valid) << c.name;
    EXPECT_EQ(!node->Invalid(), c.valid) << c.name << ": the parent";
    EXPECT_EQ(!root->Invalid(), c.valid) << c.name << ": the root";
  }
  // A good path again after the refused ones. The node's table is the one the path ends at, while
  // its parent stays on GUESTS. The name shown joins the linking field with the title of the table
  // reached, not with its name ROOMS.
  inner->SetUpTransfer(Path({{db.Guests(), -1, gRoom}, {db.Rooms(), rRoom, -1}}));
  EXPECT_EQ(inner->GetTable(), db.Rooms());
  EXPECT_EQ(node->GetTable(), db.Guests());
  EXPECT_EQ(inner->GetSpecifyName(), "НОМЕР-Комнаты");
}

// Moves a whole tree from ROOMS to GUESTS. Field numbers are looked up again by field name: НОМЕР
// is field 1 of ROOMS and field 8 of GUESTS, so each stored 1 has to become 8, in conditions,
// field lists and group fields alike.
TEST_F(RequestTree, TransferToTableRenumbersFieldsByName) {
  auto root = Root(db.Rooms());
  auto* room = new tLimitReq(0, slEqual, rRoom, Long(5), nullptr, nullptr);
  auto* group =
      new tLimitReq(0, slEntryInList, -1, nullptr, nullptr, new tReqLimit(0, false, opAnd));
  PFieldList list = NewFieldList(nullptr, 3);
  // A negative number must keep its sign, so -1 becomes -8. ROOMS has 3 fields and GUESTS 8, so 5,
  // which is 3 + 2, becomes 8 + 2 = 10.
  list->Fields = {rRoom, static_cast<int16_t>(-rRoom), 5};  // 5: two past ROOMS' last field
  group->SetFieldList(list);
  group->SetGroupField(rRoom);
  group->SetGroupFunc(fCount);
  auto* missing = new tLimitReq(0, slEqual, rFloor, Int(1), nullptr, nullptr);
  root->InsertBefore(room, nullptr);
  root->InsertBefore(group, nullptr);
  root->InsertBefore(missing, nullptr);
  root->TransferToTable(db.Guests());
  EXPECT_EQ(root->GetTable(), db.Guests());
  EXPECT_EQ(room->FieldNo(), gRoom);
  EXPECT_EQ(group->FieldList()->Fields,
            (std::vector<int16_t>{gRoom, static_cast<int16_t>(-gRoom), 10}))
      << "numbers past the last field keep their distance";
  EXPECT_EQ(group->GroupField(), gRoom);
  EXPECT_EQ(group->ReqLimit()->Table(), db.Guests());
  // A field the new table lacks becomes -1, so the condition cannot silently test whatever field
  // has the old number there.
  EXPECT_EQ(missing->FieldNo(), -1) << "GUESTS has no ЭТАЖ";
}

// CompareReq is negative when its first argument should run first. The order matters for cost, and
// for equal weights the list order must survive the sorting.
TEST_F(RequestTree, AndChildrenGoByWeightAndEqualWeightsKeepTheirOrder) {
  auto root = Root(db.Guests());
  auto* key = new tLimitReq(0, slEqual, gRoom, Long(1), nullptr, nullptr);  // a key field
  auto* data = new tLimitReq(0, slEqual, gAge, Int(1), nullptr, nullptr);
  auto* mask = new tLimitReq(0, slWildCard, gName, Text("A*"), nullptr, nullptr);
  auto* viaPath = new tLimitReq(0, slEqual, -1, Int(1), nullptr, nullptr);
  root->InsertBefore(data, nullptr);
  root->InsertBefore(viaPath, nullptr);
  root->InsertBefore(mask, nullptr);
  root->InsertBefore(key, nullptr);
  PTransferInfo path = NewTransInfo(2);
  path->Items[0] = {db.Guests(), -1, gRoom};
  // The last step also has a leaving field: the condition itself has field -1, and ЭТАЖ comes with
  // the path.
  path->Items[1] = {db.Rooms(), rRoom, rFloor};
  viaPath->SetUpTransfer(path);
  EXPECT_LT(root->CompareReq(key, data), 0) << "key fields first";
  // NAME is a key field too, so here it is the operation that decides: an equality goes before a
  // wildcard.
  EXPECT_LT(root->CompareReq(key, mask), 0) << "fast before slow";
  EXPECT_LT(root->CompareReq(key, viaPath), 0) << "without a path first";
  EXPECT_GT(root->CompareReq(data, key), 0);

  // Children of equal weight (no field at all) run in their list order.
  std::vector<std::string> order;
  // Writes its name to the shared list when its node is applied, which makes the running order
  // visible.
  struct Probe {
    std::vector<std::string>* order;
    std::string name;
    static void Apply(void* self, TComEvent&) {
      auto* p = static_cast<Probe*>(self);
      p->order->push_back(p->name);
    }
  };
  // Filled completely before the handlers take the addresses of its elements; adding to it later
  // could move them and leave the handlers with stale pointers.
  std::vector<Probe> probes{{&order, "A"}, {&order, "B"}, {&order, "C"}};
  auto kinds = Root(db.Guests());
  for (Probe& p : probes) {
    auto* node = new tUserReq(0, p.name);
    InstallEventHandler(node, kEvUserReqApply, ProcToEventHandler(&p, &Probe::Apply));
    kinds->InsertBefore(node, nullptr);
  }
  // Running the request fires the three handlers. An unstable sort could change their order, as
  // nothing but the list position tells these nodes apart.
  Owned<tMAB> result(kinds->GetResult());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
}

// ValidateRequest removes the children that set-up marked invalid and leaves a valid root. The
// second half covers sub-requests with a table of their own, which depend on the condition that
// owns them.
TEST_F(RequestTree, ValidateRequestPrunesInvalidChildren) {
  auto root = Root(db.Guests());
  auto* good = new tLimitReq(0, slEqual, gAge, Int(30), nullptr, nullptr);
  auto* bad = new tLimitReq(0, slEqual, gAge, nullptr, nullptr, nullptr);  // no limit
  root->InsertBefore(good, nullptr);
  root->InsertBefore(bad, nullptr);
  root->SetUp();
  EXPECT_TRUE(root->Invalid());
  // SetUp must come first, since it sets the marks by which the pruning goes. Here `bad`, an
  // equality without a limit, goes and `good` stays.
  EXPECT_TRUE(root->ValidateRequest());
  EXPECT_EQ(Items(root.get()), (std::vector<tRequest*>{good}));
  EXPECT_FALSE(root->Invalid());

  auto* fixed = new tReqLimit(0, false, opAnd);
  fixed->SetTable(db.Rooms());
  fixed->SetUp();
  EXPECT_TRUE(fixed->Invalid()) << "a fixed-table sub-request needs its condition";
  auto* distinct = new tLimitReq(0, slDistinct, -1, nullptr, nullptr, fixed);
  PFieldList list = NewFieldList(nullptr, 1);
  list->Fields[0] = rFloor;
  distinct->SetFieldList(list);
  // The sub-request already belongs to the condition; with the condition in the tree, a new set-up
  // of the root reaches both and clears the earlier mark on the sub-request.
  root->InsertBefore(distinct, nullptr);
  root->SetUp();
  EXPECT_FALSE(fixed->Invalid()) << "owned by its condition";
  EXPECT_FALSE(distinct->Invalid());
  // Freed behind the condition's back, so the condition must drop its pointer or it would refer to
  // a freed node when the root goes.
  FreeObject(fixed);
  EXPECT_EQ(distinct->ReqLimit(), nullptr) << "the condition forgets a sub-request freed elsewhere";
}

// A leaf that counts its set-ups.
struct CountingNode : tRequest {
  // Keeps a reference, so the counter must still exist at the last set-up.
  explicit CountingNode(int& count) : tRequest(0), count_(count) {}
  // Counts, then runs the normal set-up, so the node otherwise behaves like a plain tRequest.
  void SetUp() override {
    ++count_;
    tRequest::SetUp();
  }
  int& count_;
};

TEST_F(RequestTree, NestedGroupsSetEachNodeUpOnce) {
  // Thirty groups deep: setting a node up again per enclosing group would
  // take 2^29 set-ups of the leaf.
  auto root = Root(db.Guests());
  int count = 0;
  tLogicReq* inner = root.get();
  // Alternates opOr and opAnd, so that each kind is nested in the other. After the loop `inner` is
  // the deepest group.
  for (int level = 0; level < 30; ++level) {
    auto* group = new tLogicReq(0, false, level % 2 == 0 ? opOr : opAnd);
    inner->InsertBefore(group, nullptr);
    inner = group;
  }
  inner->InsertBefore(new CountingNode(count), nullptr);
  auto* bad = new tLimitReq(0, slEqual, gAge, nullptr, nullptr, nullptr);  // no limit
  inner->InsertBefore(bad, nullptr);
  root->SetUp();
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(root->Invalid()) << "an invalid leaf still marks every group above it";
  EXPECT_TRUE(inner->Invalid());
  FreeObject(bad);
  // The second pass adds exactly one set-up, from 1 to 2. The marks are worked out anew, so the
  // groups become valid once the bad leaf is gone.
  root->SetUp();
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(root->Invalid());
}

// Sets up one condition per case and compares its validity, and for some also the reported text.
// The cases pair operations with fields, limits, sub-requests and field lists that fit or do not
// fit them.
TEST_F(RequestTree, ConditionSetUpChecksOperationFieldAndLimits) {
  auto root = Root(db.Guests());
  InvalidLog log;
  log.Watch(root.get());
  Owned<tMAB> rooms(mdbapi::GetRecRelTable(db.Rooms()));
  // lfVirtual makes the limits refer to the one `rooms` set without owning it; two cases use it,
  // so limits that owned it would free it twice.
  const auto valueSet = [&] { return NewVSetLimit(lfVirtual, db.Rooms(), "НОМЕР", rooms.get()); };
  const auto subRequest = [] { return new tReqLimit(0, false, opAnd); };
  const auto byte = [](uint8_t v) { return NewVLimit(0, indByte, 0, &v); };
  // Copies at most 3 characters into 4 zeroed bytes, so the code always ends in a zero: "1"
  // becomes the character 1 and three zero bytes.
  const auto code = [](const char* c) {
    char bytes[4] = {};
    std::strncpy(bytes, c, 3);
    return NewVLimit(0, indCode, 3, bytes);
  };
  const auto fields = [](std::initializer_list<int16_t> numbers) {
    PFieldList list = NewFieldList(nullptr, static_cast<uint16_t>(numbers.size()));
    std::copy(numbers.begin(), numbers.end(), list->Fields.begin());
    return list;
  };
  const std::string notApplicable = "неприменима для поля";
  const std::string typeMismatch =
      "Тип границы запроса не совпадает с типом поля \"НОМЕР\" таблицы \"GUESTS\".";
  // An empty message leaves the reported text unchecked; otherwise the node must report exactly
  // one text that contains it.
  struct Case {
    const char* name;
    tLimitReq* node;
    bool valid;
    std::string message = "";
  };
  // The conditions that need setters are built ahead of the table. A count over the entries works
  // without limits, while fDistinct needs both a lower and an upper one.
  auto* entryCount = new tLimitReq(0, slEntryInList, -1, nullptr, nullptr, subRequest());
  entryCount->SetFieldList(fields({gRoom}));
  entryCount->SetGroupField(gAge);
  entryCount->SetGroupFunc(fCount);
  auto* entryDistinct = new tLimitReq(0, slEntryInList, -1, nullptr, nullptr, subRequest());
  entryDistinct->SetFieldList(fields({gRoom}));
  entryDistinct->SetGroupField(gAge);
  entryDistinct->SetGroupFunc(fDistinct);
  auto* entryDistinctBoth = new tLimitReq(0, slEntryInList, -1, Long(1), Long(3), subRequest());
  entryDistinctBoth->SetFieldList(fields({gRoom}));
  entryDistinctBoth->SetGroupField(gAge);
  entryDistinctBoth->SetGroupFunc(fDistinct);
  auto* listOnEqual = new tLimitReq(0, slEqual, gAge, Int(1), nullptr, nullptr);
  listOnEqual->SetFieldList(fields({gAge}));
  auto* badList = new tLimitReq(0, slDistinct, -1, nullptr, nullptr, subRequest());
  // Field numbers start at 1, so the 0 makes this list invalid although gAge is a proper field.
  badList->SetFieldList(fields({gAge, 0}));
  // A sound comparison needs the table's companion field: NAME has one, ВОЗР has none. List
  // operations take only a value set and plain ones only a plain value; either mix counts as a
  // type mismatch. An equality takes one limit, a between two.
  const std::vector<Case> cases = {
      {"sound on a name", new tLimitReq(0, slSound, gName, Text("Ivanov"), byte(2), nullptr), true},
      {"sound without companion", new tLimitReq(0, slSound, gAge, Text("Ivanov"), byte(2), nullptr),
       false,
       "Операция сравнения запроса \"значению\" неприменима для поля \"ВОЗР\" таблицы \"GUESTS\"."},
      {"OSK without companion", new tLimitReq(0, slOSK, gArrival, Text("Ivanov"), nullptr, nullptr),
       false, notApplicable},
      {"code operation on a code",
       new tLimitReq(0, slCodeAll, gCategory, code("1"), nullptr, nullptr), true},
      {"code operation elsewhere", new tLimitReq(0, slCodeAll, gAge, Int(1), nullptr, nullptr),
       false, notApplicable},
      {"list with a value set", new tLimitReq(0, slInList, gRoom, valueSet(), nullptr, nullptr),
       true},
      {"list with a plain value", new tLimitReq(0, slInList, gRoom, Long(3), nullptr, nullptr),
       false, typeMismatch},
      {"plain operation with a value set",
       new tLimitReq(0, slEqual, gRoom, valueSet(), nullptr, nullptr), false, typeMismatch},
      {"between without upper", new tLimitReq(0, slBetween, gAge, Int(1), nullptr, nullptr), false},
      {"equal with a surplus upper", new tLimitReq(0, slEqual, gAge, Int(1), Int(2), nullptr),
       false},
      {"no field", new tLimitReq(0, slEqual, -1, Int(1), nullptr, nullptr), false},
      {"property without path", new tLimitReq(0, slExistProperty, -1, nullptr, nullptr, nullptr),
       false},
      {"operation out of range",
       new tLimitReq(0, static_cast<RequestType>(40), gAge, nullptr, nullptr, nullptr), false},
      {"sub-request where none is allowed",
       new tLimitReq(0, slEqual, gAge, Int(1), nullptr, subRequest()), false},
      {"minimum without its sub-request", new tLimitReq(0, slMin, gAge, nullptr, nullptr, nullptr),
       false},
      {"entry counted needs no limits", entryCount, true},
      {"entry of distinct values needs both", entryDistinct, false},
      {"entry of distinct values with both", entryDistinctBoth, true},
      {"field list on equality", listOnEqual, false},
      {"field list with field 0", badList, false},
  };
  for (const Case& c : cases) {
    root->InsertBefore(c.node, nullptr);
    log.texts.clear();
    // Only this node is set up, not the root, so the invalid nodes left in the tree by earlier
    // cases report nothing here.
    c.node->SetUp();
    EXPECT_EQ(!c.node->Invalid(), c.valid) << c.name;
    if (!c.message.empty()) {
      // An assertion, not an expectation, because the next line reads the first text and must not
      // run on an empty log.
      ASSERT_EQ(log.texts.size(), 1u) << c.name;
      EXPECT_NE(log.texts[0].find(c.message), std::string::npos) << c.name << ": " << log.texts[0];
    }
  }
}

TEST_F(RequestTree, LimitsAreFittedToTheFieldsType) {
  auto root = Root(db.Guests());
  // A four-byte constant for ВОЗР, whose stored form has two bytes: comparing without conversion
  // would read the wrong width.
  auto* node = new tLimitReq(0, slEqual, gAge, Long(5), nullptr, nullptr);
  root->Insert(node);
  // Kept only to compare addresses. Set-up may replace the limit, so nothing is read through this
  // pointer afterwards.
  tLimit* before = node->LoLimit();
  node->SetUp();
  ASSERT_FALSE(node->Invalid());
  ASSERT_NE(node->LoLimit(), before) << "a converted constant replaces the limit";
  EXPECT_EQ(node->LoLimit()->GetDataType(), indInteger);
  EXPECT_EQ(static_cast<int16_t>(DecodeFixed16(static_cast<const char*>(node->LoLimit()->Value()))),
            5);
  EXPECT_FALSE(node->LoLimit()->HasFlag(lfError));

  // The limit is declared with 30 characters and NAME with 20; the difference in length alone must
  // not make the condition invalid.
  auto* name = new tLimitReq(0, slEqual, gName, Text("Ivanov", 30), nullptr, nullptr);
  root->Insert(name);
  name->SetUp();
  EXPECT_FALSE(name->Invalid()) << "a text limit fits any text length";
}

TEST_F(RequestTree, ConditionTextsNameFieldOperationAndValues) {
  auto root = Root(db.Guests());
  auto* equal = new tLimitReq(0, slInRange, gAge, Int(18), Int(30), nullptr);
  root->Insert(equal);
  root->Enumerate();
  const TRequestVisParams vis = equal->GetVisParams(true);
  // The digits stand in literals of their own for the same reason as in the indent test: written
  // on, "\x0118" would be read as one escape.
  EXPECT_EQ(vis.Text,
            "  \x02"
            "1\x01поле\x01ВОЗР\x01между\x01значением\x01"
            "18\x03и\x02значением\x01"
            "30\x03");
  EXPECT_EQ(vis.Attr, std::string("\0\x01\x22\x03\x04\x08\x05\x18\x15", 9));

  // Many fields are cut once the names would reach 50 characters.
  auto* distinct =
      new tLimitReq(0, slDistinct, -1, nullptr, nullptr, new tReqLimit(0, false, opAnd));
  PFieldList list = NewFieldList(nullptr, 7);
  // The name has 8 characters. Five names and four commas make 44; a sixth with its comma would
  // make 53, so the text stops after five and ends in dots.
  for (int16_t& n : list->Fields) n = gSound;
  distinct->SetFieldList(list);
  root->Insert(distinct);
  std::string text = distinct->GetVisParams(true).Text;
  EXPECT_NE(text.find("\x01Звучание,Звучание,Звучание,Звучание,Звучание...\x01"), std::string::npos)
      << text;
}

// GetStrRepresentation appends to the text it is given, so each case starts with a short prefix to
// show how the value is joined on.
TEST_F(RequestTree, ValueTextsAreCutQuotedAndMarked) {
  const std::string fifty(50, 'a');
  Owned<tLimit> text(Text(fifty, 60));
  std::string out = "x";
  text->GetStrRepresentation(out);
  // Of the 50 characters 40 remain, and #16 before the closing quote marks the cut.
  EXPECT_EQ(out, "x\x01'" + std::string(40, 'a') + "\x10'\x03");
  Owned<tLimit> number(Int(-7));
  out = "y\x03";
  number->GetStrRepresentation(out);
  EXPECT_EQ(out, "y\x01-7\x03") << "a last #3 becomes #1";
  Owned<tLimit> absent(Int(7));
  // The flag outweighs the stored value: the limit holds 7 but shows nothing.
  absent->SetFlag(lfAbsent, true);
  EXPECT_EQ(absent->GetValueAsString(), "");
  // A parameter limit shows the parameter's name, so it needs no record of parameters for its
  // text.
  Owned<tLimit> param(NewPLimit(0, "ДАТА"));
  out = "z";
  param->GetStrRepresentation(out);
  EXPECT_EQ(out, "z параметра\x01ДАТА\x03");
}

TEST_F(RequestTree, AParameterWithoutValueHasNoAddress) {
  auto root = Root(db.Guests());
  auto* params = new tMemRecord(1, "PARAMS", "PARAMS");
  params->AddField(indLongInt, 0, "P", "", "");
  // Lays out the record's memory, so it has to follow AddField and precede the first SetField.
  params->AllocateRecord();
  root->SetParamRec(params);
  auto* node = new tLimitReq(0, slEqual, gRoom, NewPLimit(0, "P"), nullptr, nullptr);
  root->Insert(node);
  // The parameter is found by name in the root's record, so the record must be set and the node
  // inserted before this. The limit then takes over the type of P.
  node->SetUp();
  ASSERT_FALSE(node->Invalid());
  EXPECT_EQ(node->LoLimit()->GetDataType(), indLongInt) << "the parameter's type";
  EXPECT_EQ(node->LoLimit()->GetValueAddr(), nullptr) << "an empty parameter";
  const int32_t seven = 7;
  params->SetField(1, &seven);
  // The limit gives the address inside the record itself, so a value set after set-up is seen
  // without another set-up.
  EXPECT_EQ(node->LoLimit()->GetValueAddr(), params->GetFieldAddr(1));

  auto* missing = new tLimitReq(0, slEqual, gRoom, NewPLimit(0, "Q"), nullptr, nullptr);
  root->Insert(missing);
  missing->SetUp();
  EXPECT_TRUE(missing->Invalid()) << "no such parameter";
}

TEST_F(RequestTree, RelativeDatesAtAFixedToday) {
  // Noon UTC, so that every time zone of a station keeps the day.
  const auto noon = [](int d, int m, int y) {
    return (static_cast<int64_t>(DMYtoDate(d, m, y)) - DMYtoDate(1, 1, 1970)) * 86400 *
               1000000000LL +
           12LL * 3600 * 1000000000LL;
  };
  // The amount shifts the date by units first, and then the start or end of the period is taken:
  // 15 March less 3 months lies in December 2025, whose bounds are the 1st and the 31st.
  struct Case {
    const char* name;
    int today;  // day of March 2026
    bool fromStart;
    uint16_t period;
    uint16_t unit;
    int16_t amount;
    SDate want;
  } cases[] = {
      {"month -3 at the start", 15, true, rpMonth, rpMonth, -3, DMYtoDate(1, 12, 2025)},
      {"month -3 at the end", 15, false, rpMonth, rpMonth, -3, DMYtoDate(31, 12, 2025)},
      {"decade on the 15th at the start", 15, true, rpDecade, rpDay, 0, DMYtoDate(11, 3, 2026)},
      {"decade on the 15th at the end", 15, false, rpDecade, rpDay, 0, DMYtoDate(20, 3, 2026)},
      {"decade on the 25th at the end", 25, false, rpDecade, rpDay, 0, DMYtoDate(31, 3, 2026)},
      {"year +1 at the end", 25, false, rpYear, rpYear, 1, DMYtoDate(31, 12, 2027)},
      {"quarter at the start", 25, true, rpQuarter, rpQuarter, 0, DMYtoDate(1, 1, 2026)},
      {"week back one", 25, true, rpWeek, rpWeek, -1, DMYtoDate(16, 3, 2026)},  // a Wednesday
      {"day at the end", 25, false, rpDay, rpDay, 0, DMYtoDate(26, 3, 2026)},
  };
  for (const Case& c : cases) {
    os::ManualWallClock clock(noon(c.today, 3, 2026));
    // Installs the fixed clock for this pass only. It is declared after `clock`, so it is undone
    // before the clock it points to goes.
    os::ScopedWallClock scoped(&clock);
    Owned<tLimit> limit(NewRLimit(0, c.fromStart, c.period, c.unit, c.amount));
    const void* value = limit->GetValueAddr();
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(DecodeFixed16(static_cast<const char*>(value)), c.want) << c.name;
  }
  os::ManualWallClock clock(noon(15, 3, 2026));
  os::ScopedWallClock scoped(&clock);
  const auto text = [](tLimit* limit) {
    std::string out;
    limit->GetStrRepresentation(out);
    return out;
  };
  Owned<tLimit> today(NewRLimit(0, true, rpDay, rpDay, 0));
  EXPECT_EQ(text(today.get()), "\x01" + today->GetValueAsString() + " (сегодня)\x03");
  // The end of today is tomorrow's date, so the text says "завтра"; other offsets are spelled out
  // as a period and a shift.
  Owned<tLimit> tomorrow(NewRLimit(0, false, rpDay, rpDay, 0));
  EXPECT_EQ(text(tomorrow.get()), "\x01" + tomorrow->GetValueAsString() + " (завтра)\x03");
  Owned<tLimit> back(NewRLimit(0, true, rpMonth, rpMonth, -3));
  EXPECT_EQ(text(back.get()),
            "\x01" + back->GetValueAsString() + " (начало месяца -3 месяц(ев(а)))\x03");
  // Stands outside any tree, so N cannot be looked up: the text names the parameter instead of a
  // date, and there is no value address.
  Owned<tLimit> byParam(NewPRLimit(0, true, rpMonth, rpMonth, true, "N"));
  EXPECT_EQ(text(byParam.get()), ":\x01начало месяца -[N] месяц(ев(а))\x03");
  EXPECT_EQ(byParam->GetValueAddr(), nullptr) << "an offset parameter that is not set up";
}

TEST_F(RequestTree, CopiesOfValueSetLimitsFreeTheirListOnce) {
  // Owned: the copy owns a list of its own, so freeing both frees each once.
  Owned<tLimit> owning(NewVSetLimit(0, db.Guests(), "ГОСТЬ", mdbapi::GetRecRelTable(db.Guests())));
  Owned<tLimit> copy(owning->CopyInstance());
  ASSERT_NE(copy->ListObject(), nullptr);
  EXPECT_NE(copy->ListObject(), owning->ListObject());
  EXPECT_EQ(copy->FieldName(), "ГОСТЬ");
  EXPECT_EQ(copy->Table(), db.Guests());
  // The source goes first on purpose: had the copy shared its list, the count below would read a
  // freed set.
  owning.reset();
  EXPECT_EQ(mdbapi::ItemNum(copy->ListObject()), 0) << "the copy's list outlives the source";
  copy.reset();

  // Referenced: both copies reference the one list, which neither frees.
  Owned<tMAB> list(mdbapi::GetRecRelTable(db.Guests()));
  Owned<tLimit> referencing(NewVSetLimit(lfVirtual, db.Guests(), "ГОСТЬ", list.get()));
  Owned<tLimit> second(referencing->CopyInstance());
  EXPECT_EQ(second->ListObject(), list.get());
  referencing.reset();
  second.reset();
  // Both limits are gone and the list can still be read; it is freed once, by `list`.
  EXPECT_EQ(mdbapi::ItemNum(list.get()), 0);

  // A request as the list: the copy owns a copy of the request.
  auto* rooms = new tRootReq(0, false, opAnd, db.Rooms());
  rooms->Insert(new tLimitReq(0, slEqual, rFloor, Int(2), nullptr, nullptr));
  Owned<tLimit> byRequest(NewVSetLimit(0, db.Rooms(), "НОМЕР", rooms));
  Owned<tLimit> requestCopy(byRequest->CopyInstance());
  // The copy's list must still be a request and not a finished set; its one child shows that the
  // conditions were copied with it.
  auto* copied = dynamic_cast<tRootReq*>(requestCopy->ListObject());
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, rooms);
  EXPECT_EQ(copied->Items().size(), 1u);
  byRequest.reset();
  requestCopy.reset();
}

// The registry is global, so the test takes out all it put in. The same identifier may be
// registered twice, and each removal takes one entry.
TEST_F(RequestTree, UserRequestKindsRegisterAndPrepare) {
  RegisterUserReq("KIND1", "first", nullptr);
  RegisterUserReq("KIND1", "second", nullptr);
  UnRegisterUserReq("KIND1");
  ASSERT_EQ(UserReqKinds().size(), 1u);
  EXPECT_EQ(UserReqKinds()[0].Caption, "second") << "only the first entry goes";
  UnRegisterUserReq("kind1");
  EXPECT_EQ(UserReqKinds().size(), 1u) << "identifiers compare exactly";
  UnRegisterUserReq("KIND1");
  EXPECT_TRUE(UserReqKinds().empty());

  // Static, so that the handler can count without capturing anything.
  static int prepared = 0;
  const auto prepare = [](void*, TComEvent& event) {
    auto* data = static_cast<tUserReqPrepareData*>(event.Data);
    // The handler answers by clearing NotPrepared. For other kinds it leaves the data alone, so
    // the request counts as not prepared.
    if (data->Req->KindId() == "KIND1") {
      data->NotPrepared = false;
      ++prepared;
    }
  };
  InstallAppEventHandler(kEvUserReqPrepare, ProcToEventHandler(prepare));
  Owned<tUserReq> known(new tUserReq(0, "KIND1"));
  Owned<tUserReq> unknown(new tUserReq(0, "NOSUCH"));
  // KIND1 is no longer registered at this point: preparing depends on a handler that knows the
  // kind, not on the registry.
  EXPECT_TRUE(PrepareUserReq(known.get()));
  EXPECT_FALSE(PrepareUserReq(unknown.get()));
  EXPECT_EQ(prepared, 1);
  // The handler is installed for the whole application and would otherwise go on answering in
  // later tests.
  RemoveAppEventHandler(kEvUserReqPrepare, ProcToEventHandler(prepare));
  EXPECT_TRUE((known->Flags() & rqfUser) != 0);

  // A node without handlers: valid after its path check, applies nothing.
  known->SetUp();
  EXPECT_FALSE(known->Invalid());
  tMAB* r = nullptr;
  // Without an apply handler the call returns false and leaves the result pointer null, so a
  // caller must not expect a set.
  EXPECT_FALSE(known->Apply(r));
  EXPECT_EQ(r, nullptr);
}

}  // namespace
