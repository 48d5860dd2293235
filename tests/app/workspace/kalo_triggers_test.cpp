#include "app/workspace/kalo_triggers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/common/registrations.h"
#include "core/bus/bus.h"
#include "dblayer/startup/trans_man.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/app/registration_tables.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/sconnection.h"

using testsupport::Day;

namespace {

void DescribeTables(TSchemaDef* d) {
  const RegistrationTables r = AddRegistrationTables(d);
  auto field = dbtest::FieldAdder(d);
  auto* registration = r.Registration;
  auto* date = r.Date;
  auto* attributeKey = field("КодАтрИГ", indLongInt, 11);
  auto* attribute = field("КодРегАтр", indByte, 3);
  auto* preKey = field("КодПредрег", indLongInt, 11);
  auto* mode = field("КодРежВвод", indByte, 3);
  auto* surname = field("Фамилия", indASCII, 30);
  dbtest::Use(r.Registry, field("КодВидДок", indByte, 3), kSfData);
  dbtest::Use(r.RegRF, field("СвязьРФ", indByte, 3), kSfData);
  TSubSchema* attributes = dbtest::AddTable(d, "ATTR_IG", "ATTR_IG", kSubKindEngine);
  dbtest::Use(attributes, attributeKey, kSfMain | kSfAutoAssign);
  dbtest::Use(attributes, registration, kSfKey);
  dbtest::Use(attributes, attribute, kSfData);
  TSubSchema* pre = dbtest::AddTable(d, "PREDREG", "PREDREG", kSubKindEngine);
  dbtest::Use(pre, preKey, kSfMain);
  dbtest::Use(pre, mode, kSfData);
  dbtest::Use(pre, surname, kSfData);
  for (const std::string& name : PreRegistrationScanFields) {
    if (name == "ДатаРегист") {
      dbtest::Use(pre, date, kSfData);
    } else {
      dbtest::Use(pre, field(name, indASCII, 20), kSfData);
    }
  }
}

void PrepareFeature(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(event.Data);
  auto* feature = static_cast<TDBFeature*>(data->Object);
  if (feature->Name() == kAppTriggersFeature) RegisterKaloTriggers(feature);
}

// The program's triggers registered on every connection of the station.
struct KaloTriggers {
  KaloTriggers() { SetupAppEventHandler(kEvPrepareDBFeature, Handler(), true); }
  ~KaloTriggers() { SetupAppEventHandler(kEvPrepareDBFeature, Handler(), false); }
  static TComEventHandler Handler() { return ProcToEventHandler(&PrepareFeature); }
};

// Registrations posted through a dataset, each with its date; their numbers.
std::vector<int32_t> Register(TMeridDB_Connection* c, const char* table, const char* key,
                              int32_t first, const std::vector<Variant>& dates) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(table, true));
  std::vector<int32_t> numbers;
  for (const Variant& date : dates) {
    t->Append();
    t->FieldByName(key)->SetAsInteger(first++);
    if (!date.IsNull()) t->FieldByName(kFldRegistrationDate)->SetAsVariant(date);
    t->Post();
    numbers.push_back(t->FieldByName(kFldRegistrationNumber)->AsInteger());
  }
  return numbers;
}

std::vector<int32_t> Column(TMeridDB_Connection* c, const char* table, const char* field) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(table, true));
  std::vector<int32_t> values;
  for (t->First(); !t->Eof(); t->Next()) values.push_back(t->FieldByName(field)->AsInteger());
  return values;
}

const std::string kFeatures(kAppTriggersFeature);

class Triggers : public ::testing::Test {
 protected:
  TMeridDB_Connection* C() { return db_.Connection(); }
  KaloTriggers triggers_;
  TempDir dir_;
  EngineConnection db_{dir_.path(), DescribeTables, "ST1", kFeatures};
};

TEST_F(Triggers, RegistrationsAreNumberedPerYearAndTable) {
  EXPECT_EQ(Register(C(), "REGISTRY", "КодРегистр", 1,
                     {Day(2024, 12, 31), Day(2025, 1, 1), Day(2025, 3, 2)}),
            (std::vector<int32_t>{1, 1, 2}));
  EXPECT_EQ(
      Register(C(), "REG_RF", "КодРегРФ", 1, {Day(2024, 12, 31), Day(2025, 1, 1), Day(2025, 3, 2)}),
      (std::vector<int32_t>{1, 1, 2}));
  // A number given by the user stays.
  testsupport::AddRow(C(), "REGISTRY",
                      {{"КодРегистр", 10}, {"N регистр", 77}, {"ДатаРегист", Day(2025, 5, 5)}});
  EXPECT_EQ(Register(C(), "REGISTRY", "КодРегистр", 11, {Day(2025, 6, 1)}),
            std::vector<int32_t>{78});
  // An empty date is today, numbered in today's year.
  EXPECT_EQ(Register(C(), "REGISTRY", "КодРегистр", 20, {Null()}), std::vector<int32_t>{1});
  EXPECT_EQ(Column(C(), "REG_RF", "СвязьРФ"), (std::vector<int32_t>{1, 1, 1}));
}

TEST(TriggersOfStations, TwoStationsNeverTakeTheSameNumber) {
  constexpr int kPerStation = 300;
  TempDir dir;
  const std::string root = dir.path();
  // Forked before this process opens anything; released once the files exist.
  auto station = [&](ChildProcess& self, const char* name, int32_t firstKey) {
    self.AwaitRelease();
    KaloTriggers triggers;
    EngineConnection db(root, DescribeTables, name, kFeatures);
    TraStartWaitProc = [](bool, const std::string&, int32_t) { return true; };
    Register(db.Connection(), "REGISTRY", "КодРегистр", firstKey,
             std::vector<Variant>(kPerStation, Variant(Day(2025, 4, 1))));
    return 0;
  };
  ChildProcess second([&](ChildProcess& self) { return station(self, "ST2", 1); });
  ChildProcess third([&](ChildProcess& self) { return station(self, "ST3", 100001); });
  KaloTriggers triggers;
  EngineConnection db(root, DescribeTables, "ST1", kFeatures);
  second.Release();
  third.Release();
  ASSERT_EQ(second.Join(120000), 0);
  ASSERT_EQ(third.Join(120000), 0);

  // Read again through a fresh connection.
  Owned<TMeridDB_Connection> again = db.NewConnection(db.Kst());
  again->Open();
  const std::vector<int32_t> numbers = Column(again.get(), "REGISTRY", "N регистр");
  ASSERT_EQ(numbers.size(), 2u * kPerStation);
  const std::set<int32_t> distinct(numbers.begin(), numbers.end());
  EXPECT_EQ(distinct.size(), numbers.size());
  EXPECT_EQ(*distinct.begin(), 1);
  EXPECT_EQ(*distinct.rbegin(), 2 * kPerStation);
}

TEST_F(Triggers, ADocumentOfType37MarksOneAttributeRow) {
  Owned<TMeridDB_Table> t(C()->OpenDataSet("REGISTRY", true));
  t->Append();
  t->FieldByName("КодРегистр")->SetAsInteger(5);
  t->FieldByName("КодВидДок")->SetAsInteger(kAttributedDocumentType);
  t->Post();
  EXPECT_EQ(Column(C(), "ATTR_IG", "КодРегистр"), std::vector<int32_t>{5});
  EXPECT_EQ(Column(C(), "ATTR_IG", "КодРегАтр"), std::vector<int32_t>{1});
  t->Edit();
  t->FieldByName("ДатаРегист")->SetAsDateTime(Day(2025, 2, 2));
  t->Post();
  EXPECT_EQ(Column(C(), "ATTR_IG", "КодРегистр"), std::vector<int32_t>{5});
  // Another type adds nothing.
  Register(C(), "REGISTRY", "КодРегистр", 6, {Day(2025, 2, 2)});
  EXPECT_EQ(Column(C(), "ATTR_IG", "КодРегистр").size(), 1u);
}

TEST_F(Triggers, AHandTypedPreRegistrationLosesTheScanFields) {
  for (int32_t mode : {1, 2}) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet("PREDREG", true));
    t->Append();
    t->FieldByName("КодПредрег")->SetAsInteger(mode);
    t->FieldByName("КодРежВвод")->SetAsInteger(mode);
    t->FieldByName("Фамилия")->SetAsString("Smith");
    for (const std::string& name : PreRegistrationScanFields) {
      if (name == "ДатаРегист") {
        t->FieldByName(name)->SetAsDateTime(Day(2025, 1, 1));
      } else {
        t->FieldByName(name)->SetAsString("x");
      }
    }
    t->Post();
    int filled = 0;
    for (const std::string& name : PreRegistrationScanFields) {
      if (!t->FieldByName(name)->IsNull() && t->FieldByName(name)->AsString() != "") ++filled;
    }
    EXPECT_EQ(filled, mode == 1 ? 0 : 39) << mode;
    EXPECT_EQ(t->FieldByName("Фамилия")->AsString(), "Smith");
  }
  EXPECT_EQ(PreRegistrationScanFields.size(), 39u);
}

}  // namespace
