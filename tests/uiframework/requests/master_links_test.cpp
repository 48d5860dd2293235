// The master sources of a request's limits over engine-table windows, and
// how the limits of a condition are made and renewed from the sources a
// designer opens to them: masters, parameters and global parameters.
#include "uiframework/requests/master_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/short_str.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/dataset.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/requests/condition_edits.h"
#include "uiframework/requests/dataset_limits.h"

namespace {

using namespace dbtest;

// Two global parameters: integer "ГП1" and text "ГП2" of 20.
intptr_t Globals(void*, int16_t code, const std::string& name, int32_t index) {
  // The code selects the question: 1 is the count, 3 the name at a 1-based index, 6 the type and 7
  // the size of a named parameter. Any name other than "ГП1" answers as a text of size 21, one
  // more than its 20 characters.
  switch (code) {
    case 1: return 2;
    case 3: return reinterpret_cast<intptr_t>(NewShortStr(index == 1 ? "ГП1" : "ГП2"));
    case 6: return name == "ГП1" ? indInteger : indASCII;
    case 7: return name == "ГП1" ? 0 : 21;
    default: return 0;
  }
}

// Offers ROOMS and BLOCKS as masters, in that order, to conditions on GUESTS. Members are
// destroyed in reverse order of declaration, so the requests go first, then the data sources, then
// the datasets they were given, and the connection and database last. Keep that order when adding
// members.
class MasterLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rooms->SetDataSet(roomSet.get());
    blocks->SetDataSet(blockSet.get());
    sources.Masters = {rooms.get(), blocks.get()};
    sources.Detail = guestSet.get();
  }
  tLimitReq* Condition(RequestType op, int16_t field, tLimit* lo) {
    // Each condition gets its own root, kept until the test ends, so a test can hold several
    // conditions at once. Growth of the vector moves the owners and not the trees, so earlier
    // condition pointers stay valid.
    roots.emplace_back(NewRootReq(db.Guests(), rqAnd));
    return static_cast<tLimitReq*>(NewRequest(roots.back().get(), op, nullptr, field, lo, nullptr));
  }

  RequestDb db;
  TDBSelectConnection connection{db.e.db};
  Owned<TDataSet> roomSet{OpenTable(&connection, "ROOMS")};
  Owned<TDataSet> blockSet{OpenTable(&connection, "BLOCKS")};
  Owned<TDataSet> guestSet{OpenTable(&connection, "GUESTS")};
  Owned<TDataSource> rooms = MakeOwned<TDataSource>();
  Owned<TDataSource> blocks = MakeOwned<TDataSource>();
  tLimitSources sources;
  std::vector<Owned<tRootReq>> roots;
};

TEST_F(MasterLinksTest, UsableMastersAreThoseOfferingAFieldOfTheTypeInTheirOrder) {
  EXPECT_EQ(DataSetFieldNames(roomSet.get(), ItemSetOf({indLongInt}), 0, true),
            (std::vector<std::string>{"НОМЕР", "КОРП"}));
  struct Case {
    const char* what;
    DataType type;
    // For texts this is the size of the value, one above the length, so 21 asks for fields of 20;
    // the other types pass 0.
    int size;
    std::vector<TDataSource*> usable;
  } cases[] = {
      {"long integers: both", indLongInt, 0, {rooms.get(), blocks.get()}},
      {"integers: the rooms' floor", indInteger, 0, {rooms.get()}},
      {"texts of 20: the blocks' title", indASCII, 21, {blocks.get()}},
      {"texts of another size: none", indASCII, 31, {}},
      {"dates: none", indDate, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UsableMasters(sources.Masters, c.type, c.size, true), c.usable) << c.what;
  EXPECT_TRUE(UsableMasters({}, indLongInt, 0, false).empty());
}

TEST_F(MasterLinksTest, MasterLimitsAreMadeOnTheFirstFieldOfTheType) {
  // The last two arguments choose a list comparison and the upper limit: true, false gives a
  // tDataSetLimit here, while false, true below gives a tDataSetValueLimit that carries lfHigh.
  Owned<tLimit> set(NewMasterLimit(rooms.get(), guestSet.get(), indInteger, 0, true, false));
  auto* list = dynamic_cast<tDataSetLimit*>(set.get());
  ASSERT_NE(list, nullptr) << "a list comparison compares with the master's records";
  EXPECT_EQ(list->MasterFieldName(), "ЭТАЖ");
  EXPECT_EQ(list->MasterDataSource(), rooms.get());
  EXPECT_EQ(list->DetailDataSet(), guestSet.get());
  Owned<tLimit> value(NewMasterLimit(blocks.get(), guestSet.get(), indLongInt, 0, false, true));
  auto* current = dynamic_cast<tDataSetValueLimit*>(value.get());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->MasterFieldName(), "КОРП");
  EXPECT_TRUE(current->HasFlag(lfHigh));
  // BLOCKS has no date field to bind to, so the result is null rather than a limit without a
  // field; callers have to expect that.
  EXPECT_EQ(NewMasterLimit(blocks.get(), guestSet.get(), indDate, 0, false, false), nullptr);
}

TEST_F(MasterLinksTest, DefaultLimitsOfTheSourcedKinds) {
  sources.Globals = tFieldInfoMethod{&Globals, nullptr};
  Owned<tLimit> link(CreateDefLimit(slEqual, false, lmLink, 0, indInteger, sources));
  EXPECT_NE(dynamic_cast<tDataSetValueLimit*>(link.get()), nullptr);
  Owned<tLimit> global(CreateDefLimit(slEqual, true, lmGParam, 0, indInteger, sources));
  ASSERT_NE(dynamic_cast<tGParamLimit*>(global.get()), nullptr);
  EXPECT_EQ(static_cast<tGParamLimit*>(global.get())->ParamName(), "ГП1");
  EXPECT_TRUE(global->HasFlag(lfHigh));
  // Globals offers an integer and a text, so a date finds no parameter of its type and no limit is
  // made.
  EXPECT_EQ(CreateDefLimit(slEqual, false, lmGParam, 0, indDate, sources), nullptr);
  EXPECT_EQ(CreateDefLimit(slEqual, false, lmLink, 0, indInteger, {}), nullptr) << "no masters";
}

TEST_F(MasterLinksTest, CorrectionsRenewSourcedLimitsInTheirOwnKind) {
  auto params = MakeOwned<tMemRecord>(0, "Параметры", "PARAMS");
  // The text field comes first, so an integer condition reaches П1 only if the search goes by type
  // and not by position.
  params->AddField(indASCII, 20, "ИМЯ", "", "");
  params->AddField(indInteger, 0, "П1", "", "");
  params->AllocateRecord();
  sources.Params = params.get();
  sources.Globals = tFieldInfoMethod{&Globals, nullptr};

  // A list comparison without a limit takes the first usable master's set.
  tLimitReq* list = Condition(slInList, gAge, nullptr);
  CorrectLimits(list, sources);
  auto* set = dynamic_cast<tDataSetLimit*>(list->LoLimit());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->MasterDataSource(), rooms.get());
  tLimitReq* bare = Condition(slInList, gAge, nullptr);
  CorrectLimits(bare, {});
  EXPECT_EQ(bare->LoLimit()->Style(), lmValue) << "no master: an empty typed value";

  // Broken parameter limits of an integer condition take the first source
  // of the type; with none they become empty typed values.
  struct Case {
    const char* what;
    tLimit* broken;
    bool withSources;
    LimitStyle style;
    std::string name;
  } cases[] = {
      {"parameter", new tParamLimit(0, "НЕТ"), true, lmParam, "П1"},
      {"global parameter", new tGParamLimit(0, "НЕТ"), true, lmGParam, "ГП1"},
      {"parameter without a record", new tParamLimit(0, "НЕТ"), false, lmValue, ""},
  };
  for (const Case& c : cases) {
    tLimitReq* cond = Condition(slEqual, gAge, c.broken);
    // Checked before the correction because the case is about renewing a broken limit: the flag
    // has to be there already when the condition is built.
    ASSERT_TRUE(cond->LoLimit()->HasFlag(lfError)) << c.what;
    CorrectLimits(cond, c.withSources ? sources : tLimitSources{});
    tLimit* now = cond->LoLimit();
    ASSERT_NE(now, nullptr) << c.what;
    EXPECT_EQ(now->Style(), c.style) << c.what;
    // The cast to taParamLimit holds only for the two parameter styles, which share ParamName; a
    // limit that became a plain value is checked by its type instead.
    if (c.style != lmValue)
      EXPECT_EQ(static_cast<taParamLimit*>(now)->ParamName(), c.name) << c.what;
    else
      EXPECT_EQ(now->GetDataType(), indInteger) << c.what;
  }
}

TEST_F(MasterLinksTest, AConditionOnANewFieldKeepsAListComparisonOnlyWithAMaster) {
  for (bool masters : {true, false}) {
    tLimitReq* cond = Condition(slInList, gAge, nullptr);
    // The limit is an integer of size 0 with no value, which a list comparison cannot use. With
    // masters it is replaced by a master's set and the comparison stays; with none the comparison
    // itself falls back to slEqual on a typed value.
    cond->SetLoLimit(new tLimit(0, indInteger, 0, nullptr));  // no master set: invalid
    FitConditionToField(cond, masters ? sources : tLimitSources{});
    if (masters) {
      EXPECT_EQ(cond->LimitOp(), slInList);
      EXPECT_NE(dynamic_cast<tDataSetLimit*>(cond->LoLimit()), nullptr);
    } else {
      EXPECT_EQ(cond->LimitOp(), slEqual);
      EXPECT_EQ(cond->LoLimit()->Style(), lmValue);
    }
  }
}

}  // namespace
