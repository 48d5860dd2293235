#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/db_const.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/request_text.h"

namespace {

using dbuitest::AddGuests;
using dbuitest::Names;

const std::vector<std::string> kFive = {"Анна", "Борис", "Вера", "Галина", "Дмитрий"};

class EngineSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { AddGuests(db_.Connection(), 1, kFive, {1, 1, 1, 5, 5}); }
  Owned<TMeridDB_Table> Open(const std::string& table = "GUESTS") {
    return Owned<TMeridDB_Table>(db_.Connection()->OpenDataSet(table, true));
  }
  std::string Name(TDataSet* dataSet) { return dataSet->FieldByName("NAME")->AsString(); }

  EngineConnection db_{dbuitest::DescribeGuests};
};

TEST_F(EngineSelectionTest, LocateByPartialKeyWithAndWithoutCase) {
  Owned<TMeridDB_Table> guests = Open();
  struct Case {
    std::string key;
    uint8_t options;
    bool found;
    std::string name;
  };
  for (const Case& c :
       {Case{"гал", loPartialKey | loCaseInsensitive, true, "Галина"},
        Case{"ГАЛ", loPartialKey | loCaseInsensitive, true, "Галина"},
        Case{"гал", loPartialKey, false, "Анна"}, Case{"Гал", loPartialKey, true, "Галина"},
        Case{"Гал", 0, false, "Анна"}, Case{"Вера", 0, true, "Вера"}}) {
    guests->First();
    EXPECT_EQ(guests->Locate("NAME", {Variant(c.key)}, c.options), c.found) << c.key;
    EXPECT_EQ(Name(guests.get()), c.name) << c.key;
  }
  EXPECT_TRUE(guests->Locate("ID", {Variant(4)}, 0));
  EXPECT_EQ(Name(guests.get()), "Галина") << "by the main key";
}

// A partial Locate finds the first match in the dataset's own order and
// only among its records: in record order (Ё and ё, capitals and small
// letters mixed, a record renamed into a match after the selection was
// made), among the records a request left, and in a sorted order.
TEST_F(EngineSelectionTest, APartialLocateFindsTheFirstMatchOfTheDatasetsOwnOrder) {
  AddGuests(db_.Connection(), 6, {"ёЛКА", "Ёлочка", "Ель", "Елена"});
  const uint8_t noCase = loPartialKey | loCaseInsensitive;
  const auto at = [&](TMeridDB_Table* guests, const std::string& key, uint8_t options) {
    guests->First();
    return guests->Locate("NAME", {Variant(key)}, options) ? Name(guests) : std::string("-");
  };
  Owned<TMeridDB_Table> all = Open();
  {
    Owned<TMeridDB_Table> writer = Open();
    ASSERT_TRUE(writer->Locate("ID", {Variant(1)}, 0));
    writer->Edit();
    writer->FieldByName("NAME")->SetAsString("Ёж");
    writer->Post();
  }
  all->Requery();
  const struct {
    const char* key;
    uint8_t options;
    const char* found;
  } cases[] = {{"ёл", noCase, "ёЛКА"},         {"ЁЛО", noCase, "Ёлочка"}, {"ё", noCase, "Ёж"},
               {"Ёл", loPartialKey, "Ёлочка"}, {"ел", noCase, "Ель"},     {"ЕЛЕ", noCase, "Елена"},
               {"ёж", noCase, "Ёж"},           {"Ан", noCase, "-"},       {"ЁЛКА", 0, "-"}};
  for (const auto& c : cases) EXPECT_EQ(at(all.get(), c.key, c.options), c.found) << c.key;

  Owned<TMeridDB_Table> some(db_.Connection()->OpenDataSet("GUESTS", false));
  AddReqStr(some.get(), GetSelectStr("NAME", slNotEqual, "ёЛКА"));
  some->Open();
  EXPECT_EQ(at(some.get(), "ЁЛ", noCase), "Ёлочка") << "the first is outside the selection";

  Owned<TMeridDB_Table> sorted(db_.Connection()->OpenDataSet("GUESTS", false));
  auto* sorts = new TSortInfo(nullptr);
  auto* item = new tSortItem(sorts);
  item->SetField("ID");
  item->SetOrder(stDescend);
  sorted->SetSortInfo(sorts);
  sorted->Open();
  EXPECT_EQ(at(sorted.get(), "ЁЛ", noCase), "Ёлочка") << "the first of the sorted order";
  EXPECT_EQ(at(sorted.get(), "ё", noCase), "Ёлочка");
}

TEST_F(EngineSelectionTest, LocateRefusesAFieldOutsideTheRecord) {
  Owned<TMeridDB_Table> photos = Open("PHOTOS");
  std::string blob;
  for (int i = 0; i < photos->FieldCount(); ++i) {
    if (IsBlobFieldType(photos->Fields()->Fields(i)->DataType())) {
      blob = photos->Fields()->Fields(i)->FieldName();
    }
  }
  ASSERT_FALSE(blob.empty());
  EXPECT_EQ(
      ErrorText<EMeridDB_Table_Locate_InavlidField>(
          [&] { photos->Locate(blob, {Variant("x")}, 0); }),
      "Locate: указано недопустимое поле для выполнения операции.\rИмя поля: \"" + blob + "\".");
}

TEST_F(EngineSelectionTest, ExcludeLeavesTheCursorOnTheRecordAfter) {
  Owned<TMeridDB_Table> guests = Open();
  guests->Exclude(2, 3);
  EXPECT_EQ(Name(guests.get()), "Галина");
  EXPECT_EQ(Names(guests.get()), (std::vector<std::string>{"Анна", "Галина", "Дмитрий"}));
  guests->Last();
  guests->ExcludeRow();
  EXPECT_EQ(Name(guests.get()), "Галина") << "the record before the last";
  EXPECT_EQ(Open()->RecordCount(), 5) << "only the view";
}

TEST_F(EngineSelectionTest, SyncByRecIdFollowsTheSourcesRecordAndIgnoresNone) {
  Owned<TMeridDB_Table> source = Open();
  source->MoveBy(2);
  Owned<TMeridDB_Table> guests = Open();
  guests->SyncByRecID(source->GetRecId());
  EXPECT_EQ(Name(guests.get()), "Вера");
  // A source with no current record names none.
  guests->SyncByRecID("");
  EXPECT_EQ(Name(guests.get()), "Вера");
}

TEST_F(EngineSelectionTest, RequeryKeepsTheSortAndTheRecord) {
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", false));
  auto* sorts = new TSortInfo(nullptr);
  auto* item = new tSortItem(sorts);
  item->SetField("NAME");
  item->SetOrder(stDescend);
  guests->SetSortInfo(sorts);
  guests->Open();
  ASSERT_EQ(Names(guests.get()),
            (std::vector<std::string>{"Дмитрий", "Галина", "Вера", "Борис", "Анна"}));
  AddGuests(db_.Connection(), 6, {"Елена"});
  guests->Locate("NAME", {Variant("Вера")}, 0);
  guests->Requery();
  EXPECT_EQ(Name(guests.get()), "Вера") << "the cursor stays";
  EXPECT_EQ(Names(guests.get()),
            (std::vector<std::string>{"Елена", "Дмитрий", "Галина", "Вера", "Борис", "Анна"}));
}

TEST_F(EngineSelectionTest, SetTableOfAnotherTableClearsTheRequestsOfTheSameKeepsThePlace) {
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", false));
  AddReqStr(guests.get(), GetSelectStr("NAME", slNotEqual, "Борис"));
  guests->Open();
  guests->Locate("NAME", {Variant("Галина")}, 0);
  const int position = guests->RecNo();
  int sets = 0;
  TComEventHandler count =
      ProcToEventHandler(&sets, [](void* n, TComEvent&) { ++*static_cast<int*>(n); });
  InstallEventHandler(guests.get(), kEvTableSet, count);

  guests->SetTable(static_cast<tTabSelect*>(db_.Connection()->DBMS()->GetSubTable("GUESTS")));
  EXPECT_EQ(guests->RecNo(), position);
  EXPECT_EQ(guests->GetRequests()->Count(), 1) << "the same table keeps its requests";
  EXPECT_EQ(guests->RecordCount(), 5) << "the new selection as given";

  guests->SetTable(static_cast<tTabSelect*>(db_.Connection()->DBMS()->GetSubTable("PHOTOS")));
  EXPECT_EQ(guests->TableName(), "PHOTOS");
  EXPECT_EQ(guests->GetRequests()->Count(), 0);
  EXPECT_EQ(sets, 2);
}

// A dataset read from a form with stored joins opens again over its own
// selection (Update) instead of requerying.
TEST_F(EngineSelectionTest, ALoadedDataSetWithJoinsReopensWithoutARequery) {
  Owned<TMeridDB_Table> guests = Open();
  auto* joins = new TJoinInfo(guests.get());
  joins->SetName("Joins");
  auto* item = new tJoinItem(joins);
  item->SetName("Item1");
  item->SetSource("ID");
  item->SetTarget("[PHOTOS].ID");
  item->SetAlias("P");
  AddReqStr(guests.get(), GetSelectStr("NAME", slNotEqual, "Борис"));
  int requeries = 0, opens = 0;
  InstallEventHandler(guests.get(), kEvRequeryDataSet,
                      ProcToEventHandler(&requeries, [](void* n, TComEvent& event) {
                        ++*static_cast<int*>(n);
                        PassEvent(event);
                      }));
  InstallEventHandler(
      guests.get(), kEvDataSetRebuilt,
      ProcToEventHandler(&opens, [](void* n, TComEvent&) { ++*static_cast<int*>(n); }));
  guests->Locate("NAME", {Variant("Вера")}, 0);
  const int fields = guests->FieldCount();
  guests->Loaded();
  EXPECT_GT(guests->FieldCount(), fields) << "the joined fields";
  EXPECT_EQ(guests->GetJoinInfo(), joins);
  EXPECT_EQ(requeries, 0);
  EXPECT_EQ(opens, 1) << "opened once more";
  EXPECT_EQ(Name(guests.get()), "Вера") << "in its place";
  EXPECT_EQ(guests->RecordCount(), 5) << "its own selection, not the requests again";
}

TEST_F(EngineSelectionTest, DataExistsOfAClosedDataSetFollowsTheAccessCategory) {
  struct Case {
    int32_t level, category;
    bool fullAccess, exists;
  };
  StartAppServices();
  for (const Case& c : {Case{0, 0, false, true}, Case{1, 0, false, false}, Case{1, 1, false, true},
                        Case{1, 0, true, true}}) {
    UserAccessLevel = c.level;
    AccessCategory = c.category;
    Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", false));
    guests->SetFullAccessRights(c.fullAccess);
    EXPECT_EQ(IsDataExists(guests.get()), c.exists) << c.level << " " << c.category;
    EXPECT_FALSE(guests->Active());
  }
  UserAccessLevel = 0;
  AccessCategory = 0;
  StopAppServices();
}

}  // namespace

namespace {

// A root over GUESTS: ID <op> :P, with P = value.
tRootReq* IdAgainstP(TMeridDB_Connection* connection, RequestType op, int32_t value) {
  TSubSchema* table = connection->DBMS()->Schema()->FindSubSchemaAddr("GUESTS");
  tRootReq* root = NewRootReq(table, rqAnd);
  auto params = MakeOwned<tMemRecord>(0, "", "");
  params->AddField(indLongInt, 0, "P", "", "");
  params->AllocateRecord();
  params->SetAsIntegerByNumber(1, value);
  root->SetParamRec(params.release());
  NewRequest(root, op, nullptr, static_cast<int16_t>(mdbapi::FieldNum(table, "ID")),
             NewPLimit(0, "P"), nullptr);
  root->SetUp();
  return root;
}

// Requests written apart may name their parameters alike; together they
// still filter the dataset.
TEST_F(EngineSelectionTest, RequestsWhoseParametersShareANameFilterTogether) {
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", false));
  guests->GetRequests()->AddObject("От", IdAgainstP(db_.Connection(), slGreatEqual, 2));
  guests->GetRequests()->AddObject("До", IdAgainstP(db_.Connection(), slLessEqual, 4));
  EXPECT_TRUE(IsDataExists(guests.get()));
  guests->Open();
  EXPECT_EQ(Names(guests.get()), (std::vector<std::string>{"Борис", "Вера", "Галина"}));
}

}  // namespace

namespace {

// A request put under a name the dataset already has takes that entry's
// place: the next re-query filters by the new request alone.
TEST_F(EngineSelectionTest, ARequestUnderAPresentNameReplacesTheOldOne) {
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", false));
  TStringList* requests = guests->GetRequests();
  requests->AddObject("Номер", IdAgainstP(db_.Connection(), slEqual, 2));
  guests->Open();
  EXPECT_EQ(Names(guests.get()), (std::vector<std::string>{"Борис"}));

  requests->AddObject("номер", IdAgainstP(db_.Connection(), slEqual, 4));
  EXPECT_EQ(requests->Count(), 1) << "names compare without regard to case";
  guests->Requery();
  EXPECT_EQ(Names(guests.get()), (std::vector<std::string>{"Галина"}));
}

}  // namespace

namespace {

// GUESTS (ID, NAME, ROOM, KIND) with three tables to join: ROOMS by its
// unique ROOM (its main key RID is another field), KINDS by its unique
// meaning field TITLE (no key shares KIND's domain), CARDS by its main key
// ID.
void DescribeJoins(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* room = field("ROOM", indASCII, 6);
  tpSchemaField* kind = field("KIND", indASCII, 10);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, field("NAME", indASCII, 20), kSfKey);
  dbtest::Use(guests, room, kSfData);
  dbtest::Use(guests, kind, kSfData);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "Номера", kSubKindEngine);
  dbtest::Use(rooms, field("RID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(rooms, room, kSfUnique);
  dbtest::Use(rooms, field("FLOOR", indLongInt, 11), kSfData);
  TSubSchema* kinds = dbtest::AddTable(d, "KINDS", "Виды", kSubKindEngine);
  dbtest::Use(kinds, field("KID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(kinds, field("TITLE", indASCII, 10), kSfUnique | kSfIsMean);
  TSubSchema* cards = dbtest::AddTable(d, "CARDS", "Карты", kSubKindEngine);
  dbtest::Use(cards, id, kSfMain | kSfUnique);
  dbtest::Use(cards, field("CARDNO", indLongInt, 11), kSfData);
}

class EngineJoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Add("GUESTS", {{"ID", 1}, {"NAME", "Анна"}, {"ROOM", "202"}, {"KIND", "VIP"}});
    Add("ROOMS", {{"RID", 1}, {"ROOM", "101"}, {"FLOOR", 1}});
    Add("ROOMS", {{"RID", 2}, {"ROOM", "202"}, {"FLOOR", 2}});
    Add("KINDS", {{"KID", 7}, {"TITLE", "Обычный"}});
    Add("KINDS", {{"KID", 8}, {"TITLE", "VIP"}});
    Add("CARDS", {{"ID", 1}, {"CARDNO", 5501}});
  }
  void Add(const std::string& table, const std::vector<std::pair<std::string, Variant>>& values) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(table, true));
    t->Append();
    for (const auto& [name, value] : values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
  }
  // The value of a joined field of the current record, by its occurrence.
  std::string Joined(TMeridDB_Table* t, const std::string& alias, const std::string& field) {
    TField* found = t->FindField("[" + alias + "]." + field);
    return found != nullptr ? found->AsString() : "<none>";
  }

  EngineConnection db_{DescribeJoins};
};

// A join that names no field meets the key of the source field's domain in
// the joined table, else the joined table's meaning field.
TEST_F(EngineJoinTest, AJoinWithoutAFieldMeetsTheKeyOfTheSourcesDomainElseTheMeaning) {
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", false));
  auto* joins = new TJoinInfo(nullptr);
  for (auto [source, target, alias] :
       {std::tuple{"ROOM", "[ROOMS]", "R"}, std::tuple{"KIND", "[KINDS]", "K"},
        std::tuple{"ID", "[CARDS]", "C"}}) {
    auto* item = new tJoinItem(joins);
    item->SetSource(source);
    item->SetTarget(target);
    item->SetAlias(alias);
  }
  guests->SetJoinInfo(joins);
  guests->Open();
  EXPECT_EQ(Joined(guests.get(), "R", "FLOOR"), "2");
  EXPECT_EQ(Joined(guests.get(), "K", "KID"), "8");
  EXPECT_EQ(Joined(guests.get(), "C", "CARDNO"), "5501");
}

// A selection merged elsewhere (the desk menu's) brings its joins along:
// the dataset describes them, and opening again merges nothing twice.
TEST_F(EngineJoinTest, ASelectionWithMergesGetsItsJoinInformation) {
  TSubd* db = db_.Connection()->DBMS();
  tAHandler* handler = db->SubSchemaOpen("GUESTS");
  auto* selection = static_cast<tTabSelect*>(db->GetSubTable("GUESTS"));
  handler->MergePrimitive(selection, "ROOM", "ROOM", "ROOMS", "R");
  handler->MergePrimitive(selection, "ID", "ID", "CARDS", "C");
  Owned<TMeridDB_Table> guests(db_.Connection()->OpenDataSet("GUESTS", true));
  guests->SetTable(selection);
  TJoinInfo* joins = guests->GetJoinInfo();
  ASSERT_NE(joins, nullptr);
  std::vector<std::string> items;
  for (tJoinItem* item : joins->Items())
    items.push_back(item->Name() + " " + item->Source() + " " + item->Target() + " " +
                    item->Alias());
  EXPECT_EQ(items, (std::vector<std::string>{"Item1 ROOM [ROOMS].ROOM R", "Item2 ID [CARDS] C"}));
  const int fields = guests->FieldCount();
  guests->Update();
  EXPECT_EQ(guests->FieldCount(), fields);
  EXPECT_EQ(Joined(guests.get(), "C", "CARDNO"), "5501");
}

}  // namespace
