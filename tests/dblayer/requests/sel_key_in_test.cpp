#include "dblayer/requests/sel_key_in.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/startup/temp_tab.h"
#include "tests/dblayer/requests/join_fixture.h"

namespace dbtest {
namespace {

int gBatches = 0;
void OnBatch(void*, TComEvent& event) {
  ++gBatches;
  PassEvent(event);
}

class ProjectionTest : public GuestListsFixture {
 protected:
  void SetUp() override {
    gBatches = 0;
    InstallAppEventHandler(kEvAppBatchAddCreated, ProcToEventHandler(&OnBatch));
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvAppBatchAddCreated, ProcToEventHandler(&OnBatch));
  }

  // The station's temporary tables: the schema's count and the files.
  std::pair<int, int> TempState() {
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(StationTempFolder())) {
      if (e.path().filename().string().starts_with("$")) ++files;
    }
    return {
        db_.db->Schema()->get_SubSchemaCount() * 1000 + db_.db->Schema()->get_SchemaFieldCount(),
        files};
  }
};

// One field of one type is one transfer, a group goes through check sums
// held in memory and the scan; both agree with the brute force, and neither
// loads a temporary table.
TEST_F(ProjectionTest, OneFieldTransfersAGroupScans) {
  Fill();
  tTabSelect* guests = Table("GUESTS");
  SelectKeyIn(guests, Table("LIST"), {"NAME"}, true, false, "", false, nullptr);
  EXPECT_EQ(gBatches, 0);
  std::set<int32_t> byName;
  for (size_t i = 0; i < guests_.size(); ++i) {
    for (const Guest& l : listed_) {
      if (std::string(guests_[i].Name) == l.Name) byName.insert(static_cast<int32_t>(i + 1));
    }
  }
  EXPECT_EQ(Selection(guests), byName);

  tTabSelect* all = Table("GUESTS");
  SelectKeyIn(all, Table("LIST"), {"SURNAME", "NAME", "BORN"}, true, false, "", false, nullptr);
  EXPECT_EQ(gBatches, 0);
  EXPECT_EQ(Selection(all), Expected(false));
}

// Match and non-match modes, with and without the year flag and the
// check-sum restriction, agree with the brute force and leave no temporary
// table behind.
TEST_F(ProjectionTest, ThreeFieldsAgainstTheBruteForce) {
  Fill();
  const std::pair<int, int> before = TempState();
  for (bool match : {false, true}) {
    for (bool year : {false, true}) {
      for (bool noPre : {false, true}) {
        SCOPED_TRACE(std::to_string(match) + std::to_string(year) + std::to_string(noPre));
        tTabSelect* guests = Table("GUESTS");
        tTabSelect* list = Table("LIST");
        PFieldList a = BuildFieldsList(guests, {"SURNAME", "NAME", "BORN"});
        PFieldList b = BuildFieldsList(list, {"SURNAME", "NAME", "BORN"});
        tTransferFields options;
        options.MatchMode = match;
        options.YearFlag = year;
        options.NoPreRestriction = noPre;
        EXPECT_NO_THROW(TransferFields(guests, list, a, b, &options));
        DisposeFieldList(a);
        DisposeFieldList(b);
        EXPECT_EQ(Selection(guests), Expected(year));
        EXPECT_EQ(Selection(list).size(), listed_.size());  // the other table is left alone
        EXPECT_EQ(TempState(), before);
      }
    }
  }
}

// Group fields of the table linked through a path: guests whose name and
// the floor of their room stand in the list as a name and a number.
TEST_F(ProjectionTest, FieldsOfALinkedTable) {
  std::map<int32_t, int32_t> floorOf = {{101, 1}, {102, 1}, {201, 2}, {301, 3}};
  for (auto [room, floor] : floorOf) Add("ROOMS", {{"ROOM", room}, {"FLOOR", floor}});
  const std::vector<std::pair<int32_t, const char*>> guests = {
      {101, "ИВАН"}, {201, "ИВАН"}, {102, "ПЁТР"}, {301, "ОЛЕГ"}, {999, "ИВАН"}};
  for (auto [room, name] : guests) AddGuest({room, "Ф", name, 1});
  for (auto [lid, name] : {std::pair{1, "ИВАН"}, {3, "ОЛЕГ"}, {2, "ПЁТР"}}) {
    Add("LIST", {{"LID", lid}}, {{"NAME", name}});
  }
  std::set<int32_t> expected;
  const std::set<std::pair<int32_t, std::string>> listed = {{1, "ИВАН"}, {3, "ОЛЕГ"}, {2, "ПЁТР"}};
  for (size_t i = 0; i < guests.size(); ++i) {
    auto floor = floorOf.find(guests[i].first);
    if (floor != floorOf.end() && listed.count({floor->second, guests[i].second})) {
      expected.insert(static_cast<int32_t>(i + 1));
    }
  }
  ASSERT_EQ(expected, (std::set<int32_t>{1, 4}));
  TSchemaDef* schema = db_.db->Schema();
  tTransferInfo path;
  path.Items = {{schema->FindSubSchemaAddr("GUESTS"), -1, 5},
                {schema->FindSubSchemaAddr("ROOMS"), 1, -1}};
  tTabSelect* list = Table("LIST");
  PFieldList a = NewFieldList(nullptr, 2);
  a->Fields = {3, 6 + 2};  // NAME, then ROOMS' FLOOR after GUESTS' 6 fields
  PFieldList b = BuildFieldsList(list, {"NAME", "LID"});
  tTransferFields options;
  options.LinkPath = &path;
  for (bool match : {true, false}) {
    tTabSelect* table = Table("GUESTS");
    options.MatchMode = match;
    EXPECT_NO_THROW(TransferFields(table, list, a, b, &options));
    EXPECT_EQ(Selection(table), expected) << match;
  }
  a->Fields = {3, 6 + 3};  // past the linked table's fields
  EXPECT_THROW(TransferFields(Table("GUESTS"), list, a, b, &options), EError);
  DisposeFieldList(a);
  DisposeFieldList(b);
}

TEST_F(ProjectionTest, EmptyOtherTablesAndRefusals) {
  Fill();
  tTabSelect* guests = Table("GUESTS");
  tTabSelect* nobody = Table("LIST");
  const int32_t none = 999;
  nobody->KeySelect(opAnd, ftEqual, "LID", &none);
  SelectKeyIn(guests, nobody, {"SURNAME", "NAME"}, true, false, "", false, nullptr);
  EXPECT_TRUE(Selection(guests).empty());
  EXPECT_EQ(gBatches, 0);

  try {
    SelectKeyIn(Table("GUESTS"), Table("GUESTS"), {"SURNAME", "NOTE"}, true, false, "", false,
                nullptr);
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(
        std::string(e.Message()),
        "Поле NOTE таблицы GUESTS: запрещено выполнять проекцию по группе полей для поля дины "
        "более 256.");
  }
  PFieldList one = BuildFieldsList(Table("GUESTS"), {"SURNAME"});
  PFieldList two = BuildFieldsList(Table("LIST"), {"SURNAME", "NAME"});
  EXPECT_THROW(TransferFields(Table("GUESTS"), Table("LIST"), one, two, nullptr), EError);
  EXPECT_THROW(TransferFields(nullptr, Table("LIST"), one, two, nullptr), EError);
  EXPECT_THROW(TransferFields(Table("GUESTS"), Table("LIST"), one, nullptr, nullptr), EError);
  DisposeFieldList(one);
  DisposeFieldList(two);
  EXPECT_THROW(BuildFieldsList(Table("GUESTS"), {"NOPE"}), EDBException);
}

}  // namespace
}  // namespace dbtest
