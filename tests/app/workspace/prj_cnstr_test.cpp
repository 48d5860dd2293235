#include "app/workspace/prj_cnstr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/workspace/card_layouts.h"
#include "core/bus/bus.h"
#include "core/bus/event_list.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/app/registration_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/record_doubling.h"

using testsupport::Day;

namespace {

TEST(CardLayouts, TwentyFivePairsLookedUpWithoutRegardToCase) {
  ASSERT_EQ(CardLayoutMap.size(), 50u);
  std::string layout;
  EXPECT_TRUE(TryGetCardLayout("registry", layout));
  EXPECT_EQ(layout, "{9DCC8C25-40DA-485A-816B-7F6A7B6F89E6}");
  EXPECT_TRUE(TryGetCardLayout("Checking", layout));
  EXPECT_EQ(layout, "{1F47C97B-AB02-4D60-86EE-423B961992ED}");
  // A layout is never taken for a table name.
  EXPECT_FALSE(TryGetCardLayout("{9DCC8C25-40DA-485A-816B-7F6A7B6F89E6}", layout));
  EXPECT_FALSE(TryGetCardLayout("GUESTS", layout));
  for (size_t i = 0; i < CardLayoutMap.size(); i += 2) {
    ASSERT_TRUE(TryGetCardLayout(CardLayoutMap[i], layout));
    EXPECT_EQ(layout, CardLayoutMap[i + 1]);
    EXPECT_EQ(layout.size(), 38u) << CardLayoutMap[i];
  }
}

// Every handler of the application's event list, by event id, in the order
// a send walks them.
using Snapshot = std::map<std::string, std::vector<TComEventHandler>>;
Snapshot AppHandlers() {
  Snapshot snapshot;
  TEventList* list = GetAppEventList()->EventList();
  for (int i = 0; list != nullptr && i < list->Count(); ++i) {
    TEventInfo* entry = list->Entry(i);
    for (THandlerNode* node = entry->Head(); node != nullptr; node = node->next)
      if (node->handler) snapshot[entry->Id()].push_back(node->handler);
  }
  return snapshot;
}

// The program's 14 events in the wiring's order, then those of the
// configuration, the answer importer's and the log collector's classes and
// the pre-registrations' description; each handler answers first on its
// event while installed, and none is left once removed.
TEST(PrjCnstr, TheHandlersGoInInOrderAndAllComeOutAgain) {
  std::vector<std::string> ids;
  for (const auto& [id, handler] : PrjCnstrHandlers()) ids.emplace_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"KBLJZL3XK", "EQHSE45L7", "APS4KAZJG", "5VCE982OB",
                                           "30HOE783E", "GFQK08AMF", "JB3TTUVCQ", "IT42KSM3E",
                                           "I4CW6EQWP", "DYAKC87Y2", "G2LP038KB", "RGAQGC66",
                                           "KYP01N1Y6", "DASWT14AI", "909W0JUOX", "9D1A6QCYP",
                                           "L1RCKW6TC", "CFXLPOAXR", "HMPMAE9B",  "8Y3NRH0Z0"}));
  const Snapshot before = AppHandlers();
  InstallPrjCnstr();
  Snapshot expected = before;
  for (const auto& [id, handler] : PrjCnstrHandlers()) {
    auto& chain = expected[std::string(id)];
    chain.insert(chain.begin(), handler);
  }
  EXPECT_EQ(AppHandlers(), expected);
  RemovePrjCnstr();
  EXPECT_EQ(AppHandlers(), before);
}

void DescribeTables(TSchemaDef* d) {
  const RegistrationTables r = AddRegistrationTables(d);
  auto field = dbtest::FieldAdder(d);
  for (const char* name : kRegistrationDoublingClearedFields) {
    tpSchemaField* f = field(name, indASCII, 10);
    dbtest::Use(r.Registry, f, kSfData);
    dbtest::Use(r.RegRF, f, kSfData);
  }
  for (const char* name : {"ДатаВыбыт", "КодРегТер", "Фамилия"}) {
    tpSchemaField* f = field(name, indASCII, 10);
    dbtest::Use(r.Registry, f, kSfData);
    dbtest::Use(r.RegRF, f, kSfData);
  }
  // What the other registration triggers read.
  dbtest::Use(r.Registry, field("КодВидДок", indByte, 3), kSfData);
  dbtest::Use(r.RegRF, field("СвязьРФ", indByte, 3), kSfData);
  TSubSchema* attributes = dbtest::AddTable(d, "ATTR_IG", "ATTR_IG", kSubKindEngine);
  dbtest::Use(attributes, field("КодАтрИГ", indLongInt, 11), kSfMain | kSfAutoAssign);
  dbtest::Use(attributes, r.Registration, kSfKey);
}

// The fields of a copy of the table's registration that hold a value.
std::vector<std::string> CopiedFields(TMeridDB_Connection* c, const char* table) {
  const bool rf = std::string(table) == "REG_RF";
  Owned<TMeridDB_Table> t(c->OpenDataSet(table, true));
  t->Append();
  t->FieldByName(rf ? "КодРегРФ" : "КодРегистр")->SetAsInteger(1);
  t->FieldByName("ДатаРегист")->SetAsDateTime(Day(2025, 1, 1));
  for (const char* name : kRegistrationDoublingClearedFields)
    t->FieldByName(name)->SetAsString("1");
  for (const char* name : {"ДатаВыбыт", "КодРегТер", "Фамилия"}) {
    t->FieldByName(name)->SetAsString("1");
  }
  t->Post();
  Owned<TMeridDB_Table> copy(c->OpenDataSet(table, true));
  PrepareDoubleRecord(t.get(), copy.get());
  std::vector<std::string> kept;
  for (int i = 0; i < copy->FieldCount(); ++i) {
    TField* f = copy->Fields()->Fields(i);
    if (!f->IsNull() && f->AsString() != "" && f->AsString() != "0") kept.push_back(f->FieldName());
  }
  copy->Cancel();
  return kept;
}

using Names = std::vector<std::string>;

// Installed: a copied registration starts without its number, the state
// system's dates, lock and room, and new registrations are numbered by the
// triggers registered on a connection with the triggers feature. Removed:
// neither happens.
TEST(PrjCnstr, InstalledTheProgramsRulesApplyAndRemovedNoneDo) {
  TempDir dir;
  InstallPrjCnstr();
  {
    EngineConnection db(dir / "on", DescribeTables, "ST1", std::string(kAppTriggersFeature));
    EXPECT_EQ(
        CopiedFields(db.Connection(), "REGISTRY"),
        (Names{"КодРегистр", "N регистр", "ДатаРегист", "ДатаВыбыт", "КодРегТер", "Фамилия"}));
    EXPECT_EQ(CopiedFields(db.Connection(), "REG_RF"), (Names{"КодРегРФ", "Фамилия", "СвязьРФ"}));
    Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet("REGISTRY", true));
    t->First();
    EXPECT_EQ(t->FieldByName("N регистр")->AsInteger(), 1);
  }
  RemovePrjCnstr();
  EngineConnection db(dir / "off", DescribeTables, "ST1", std::string(kAppTriggersFeature));
  Names all = {"КодРегистр", "ДатаРегист"};
  for (const char* name : kRegistrationDoublingClearedFields) all.push_back(name);
  for (const char* name : {"ДатаВыбыт", "КодРегТер", "Фамилия"}) all.push_back(name);
  EXPECT_EQ(CopiedFields(db.Connection(), "REGISTRY"), all);
  Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet("REGISTRY", true));
  t->First();
  EXPECT_TRUE(t->FieldByName("N регистр")->IsNull() ||
              t->FieldByName("N регистр")->AsInteger() == 0);
}

}  // namespace
