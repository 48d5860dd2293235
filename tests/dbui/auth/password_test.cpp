#include "dbui/auth/password.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "core/bus/bus.h"
#include "core/text/hex.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/auth/station_entry.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/old_auth_const.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/project_id_answer.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/fconfig.h"

namespace {

// STATIONS (КодСтанции long, the main key; ИмяСтанции text 8) with `withStations`,
// and GUESTS always.
void Describe(TSchemaDef* d, bool withStations) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  if (!withStations) return;
  TSubSchema* stations = dbtest::AddTable(d, "STATIONS", "Станции", kSubKindEngine);
  dbtest::Use(stations, field("КодСтанции", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(stations, field("ИмяСтанции", indASCII, 8), kSfKey);
}

// Stands in for the identification while the files are made: the tables
// exist only after the first opening.
void SkipIdentification(void*, TComEvent& event) { event.Handled = true; }

bool gAllowUnknown = false;
void AnswerAllow(void*, TComEvent& event) {
  *static_cast<bool*>(event.Data) = gAllowUnknown;
  event.Handled = true;
}

class StationIdentification : public ::testing::Test {
 protected:
  StationIdentification() {
    // Never removed here; before the stand-in below, so that it runs first.
    SetupPassword(true);
    InstallAppEventHandler(kEvAllowUnknownStation, ProcToEventHandler(&AnswerAllow));
    CurrStationCode = 77;
    UserAccessLevel = 99;
  }
  ~StationIdentification() override {
    RemoveAppEventHandler(kEvAllowUnknownStation, ProcToEventHandler(&AnswerAllow));
    gAllowUnknown = false;
    CurrStationCode = 0;
  }
  // Makes the database with stations "ST1" (code 11) and "DESK-LONG" cut
  // to "DESK-LON" (code 12).
  void MakeStations() {
    InstallAppEventHandler(kEvSubdOpenMain, ProcToEventHandler(&SkipIdentification));
    EngineConnection db(
        root_.path(), [](TSchemaDef* d) { Describe(d, true); }, "MAKER");
    RemoveAppEventHandler(kEvSubdOpenMain, ProcToEventHandler(&SkipIdentification));
    Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet("STATIONS", true));
    for (auto [code, name] : {std::pair{11, "ST1"}, std::pair{12, "DESK-LON"}}) {
      t->Append();
      t->FieldByName("КодСтанции")->SetAsInteger(code);
      t->FieldByName("ИмяСтанции")->SetAsString(name);
      t->Post();
    }
  }
  TempDir root_;
};

TEST_F(StationIdentification, WithoutStationsTheDatabaseOpensAndTheCodeStays) {
  EngineConnection db([](TSchemaDef* d) { Describe(d, false); });
  EXPECT_TRUE(db.Connection()->Connected());
  EXPECT_EQ(CurrStationCode, 77);
  EXPECT_EQ(UserAccessLevel, 0) << "no users table";
}

TEST_F(StationIdentification, KnownNamesGiveTheirCodeAndTheConfigurationHoldsIt) {
  MakeStations();
  InstallCnfDef(true);
  InitConfigure();
  struct Case {
    const char* station;
    int code;
  };
  for (const Case& c : {Case{"ST1", 11}, Case{"DESK-LONGER", 12}}) {
    CurrStationCode = 77;
    EngineConnection db(
        root_.path(), [](TSchemaDef* d) { Describe(d, true); }, c.station);
    EXPECT_EQ(CurrStationCode, c.code) << c.station;
    int32_t stored = 0;
    GetDefaults("КодСтанции", &stored);
    EXPECT_EQ(stored, c.code) << c.station;
    uint8_t level = 99;
    GetDefaults("УрПользов", &level);
    EXPECT_EQ(level, 0) << "no users table";
  }
  DoneConfigure();
  InstallCnfDef(false);
}

TEST_F(StationIdentification, AnUnknownNameIsRefusedUnlessAllowed) {
  MakeStations();
  gAllowUnknown = true;
  EngineConnection db(
      root_.path(), [](TSchemaDef* d) { Describe(d, true); }, "ST9");
  EXPECT_TRUE(db.Connection()->Connected());
  EXPECT_EQ(CurrStationCode, 77) << "allowed without a station";

  db.Connection()->Close();
  gAllowUnknown = false;
  const std::string error = ErrorText([&] { db.Connection()->Open(); });
  EXPECT_NE(error.find("Имя рабочей станции \"ST9\" отсутствует в списке рабочих станций.\r\n" +
                       std::string(_SAddStationAdvice)),
            std::string::npos)
      << "the refusal says how a station joins: " << error;
  EXPECT_FALSE(db.Connection()->Connected());
  EXPECT_EQ(CurrStationCode, 77);
}

TEST_F(StationIdentification, NoSchemaDescriptionIsRefusedWithoutAMessage) {
  SetupPassword(true);
  tEvent_SubdOpen data;
  SendEvent(GetAppEventList(), kEvSubdOpenMain, &data);
  EXPECT_TRUE(data.Refuse);
  data.Refuse = true;
  SendEvent(GetAppEventList(), kEvSubdOpenMain, &data);
  EXPECT_TRUE(data.Refuse) << "a refusal stays";
}

// The users technology: DEPTS (КодОтдел, a code of 4 levels, the main key;
// СетевАдрес, the installation's address), USERS ("Ответств." as
// "ЛичныйКод", the main key; КодОтдел; Логин), STATIONS (КодСтанции, the
// main key; КодОтдел; ИмяСтанции) and SEANS (КодСеанса; КодОтдел).
void DescribeUsers(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  auto* dept = static_cast<TpSchemaSpecField*>(
      dbtest::AddSchemaField(d, new TpSchemaSpecField(d), "КодОтдел", "", indCode, 4));
  dept->PutCharacteristic(1);
  TSubSchema* depts = dbtest::AddTable(d, "DEPTS", "", kSubKindEngine);
  dbtest::Use(depts, dept, kSfMain | kSfUnique);
  dbtest::Use(depts, field(kNetAddrName, indWord, 5), kSfKey | kSfUnique);
  TSubSchema* users = dbtest::AddTable(d, kUsersTable, "", kSubKindEngine);
  dbtest::Use(users, field("Ответств.", indLongInt, 11), kSfMain | kSfUnique, "ЛичныйКод");
  dbtest::Use(users, dept, kSfKey);
  dbtest::Use(users, field("Логин", indASCII, 20), kSfKey);
  TSubSchema* stations = dbtest::AddTable(d, kStationsTable, "", kSubKindEngine);
  dbtest::Use(stations, field("КодСтанции", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(stations, dept, kSfKey);
  dbtest::Use(stations, field("ИмяСтанции", indASCII, 8), kSfKey);
  TSubSchema* sessions = dbtest::AddTable(d, kSessionsTable, "", kSubKindEngine);
  dbtest::Use(sessions, field("КодСеанса", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(sessions, dept, kSfKey);
}

bool gInDepartRange = true;
void AnswerInDepartRange(void*, TComEvent& event) {
  *static_cast<bool*>(event.Data) = gInDepartRange;
  event.Handled = true;
}

// A record of `table`: long fields, the department code (hex) and a name.
void AddRecord(TMeridDB_Connection* connection, const char* table,
               std::initializer_list<std::pair<const char*, int64_t>> numbers, const char* dept,
               const char* name = nullptr) {
  Owned<tTabSelect> t(static_cast<tTabSelect*>(connection->DBMS()->GetSubTable(table)));
  tIARecord* r = t->Record();
  t->ClearDomain();
  for (auto [f, v] : numbers) r->SetAsInteger(f, v);
  uint8_t code[4] = {};
  ASSERT_TRUE(StrToBinary(dept, code));
  r->SetField(r->FieldFromName("КодОтдел"), code);
  if (name != nullptr) r->SetAsString("ИмяСтанции", name);
  t->AddDomain();
}

// Address 7 is department 01.02, address 9 department 02 with nobody in it.
// Stations: ST1 of 01.02 with a key of address 7, ST2 of 01.02 with a key
// of address 8, ST3 of 01.03 with a key of address 7.
TEST_F(StationIdentification, WithTheUsersTechnologyOnlyTheDepartmentsStationsOfThisAddressCount) {
  const int64_t at7 = int64_t{7} << TKeyWithID_Long::kMainKeyShift;
  const int64_t at8 = int64_t{8} << TKeyWithID_Long::kMainKeyShift;
  {
    InstallAppEventHandler(kEvSubdOpenMain, ProcToEventHandler(&SkipIdentification));
    EngineConnection db(root_.path(), &DescribeUsers, "MAKER");
    RemoveAppEventHandler(kEvSubdOpenMain, ProcToEventHandler(&SkipIdentification));
    ASSERT_TRUE(NeedUsersTechnology(db.Connection()->DBMS()));
    AddRecord(db.Connection(), "DEPTS", {{kNetAddrName, 7}}, "01020000");
    AddRecord(db.Connection(), "DEPTS", {{kNetAddrName, 9}}, "02000000");
    AddRecord(db.Connection(), kUsersTable, {{"ЛичныйКод", at7 + 1}}, "01020000");
    AddRecord(db.Connection(), kStationsTable, {{"КодСтанции", at7 + 1}}, "01020000", "ST1");
    AddRecord(db.Connection(), kStationsTable, {{"КодСтанции", at8 + 1}}, "01020000", "ST2");
    AddRecord(db.Connection(), kStationsTable, {{"КодСтанции", at7 + 2}}, "01030000", "ST3");
  }
  InstallAppEventHandler(kEvStationInDepartRange, ProcToEventHandler(&AnswerInDepartRange));
  struct Case {
    uint32_t address;
    bool inDepartRange;  // the answer to "I5MVWVNGX"
    const char* station;
    bool opens;
    int64_t code;
    const char* error;  // a part of the refusal's message
  };
  const Case cases[] = {
      {7, true, "ST1", true, at7 + 1, ""},
      {7, true, "ST2", false, 77, "Имя рабочей станции \"ST2\" отсутствует"},
      {7, true, "ST3", false, 77, "Имя рабочей станции \"ST3\" отсутствует"},
      // Nobody of department 02: its users are missing, so the keys do not
      // fit; without the range question nothing is narrowed to and the
      // database opens without a station.
      {9, true, "ST1", false, 77, "отсутствуют записи"},
      {9, false, "ST1", true, 77, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.address) + " " + c.station);
    ProjectIdAnswer project(c.address);
    gInDepartRange = c.inDepartRange;
    CurrStationCode = 77;
    std::string error;
    try {
      EngineConnection db(root_.path(), &DescribeUsers, c.station);
      EXPECT_TRUE(c.opens);
    } catch (const Exception& e) {
      error = e.Message();
      EXPECT_FALSE(c.opens);
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(CurrStationCode, c.code);
  }
  RemoveAppEventHandler(kEvStationInDepartRange, ProcToEventHandler(&AnswerInDepartRange));
  gInDepartRange = true;
}

// STATIONS as a program's database has it: the key given by the table, the
// name and the station's level.
void DescribeWithLevels(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* stations = dbtest::AddTable(d, "STATIONS", "Станции", kSubKindEngine);
  dbtest::Use(stations, field("КодСтанции", indLongInt, 11), kSfPrimaryKey | kSfAutoAssign);
  dbtest::Use(stations, field("ИмяСтанции", indASCII, 8), kSfKey | kSfCanInput | kSfCanEdit);
  dbtest::Use(stations, field("Уровень", indByte, 3), kSfData | kSfCanInput | kSfCanEdit);
}

// A station renamed in its database options is entered once, under the
// name as the opening compares it, with the running station's level; a
// name the list holds (the running station's own, or one differing only
// in what the field cannot hold) enters nothing.
TEST_F(StationIdentification, ARenamedStationIsEnteredOnceWithTheRunningStationsLevel) {
  InstallAppEventHandler(kEvSubdOpenMain, ProcToEventHandler(&SkipIdentification));
  {
    EngineConnection maker(root_.path(), &DescribeWithLevels, "MAKER");
    RemoveAppEventHandler(kEvSubdOpenMain, ProcToEventHandler(&SkipIdentification));
    Owned<TMeridDB_Table> t(maker.Connection()->OpenDataSet("STATIONS", true));
    // After the maker's own entry (code 1).
    for (auto [code, name, level] : {std::tuple{12, "OTHER", 7}, std::tuple{11, "ST1", 3}}) {
      t->Append();
      t->FieldByName("КодСтанции")->SetAsInteger(code);
      t->FieldByName("ИмяСтанции")->SetAsString(name);
      t->FieldByName("Уровень")->SetAsInteger(level);
      t->Post();
    }
  }
  EngineConnection db(root_.path(), &DescribeWithLevels, "ST1");
  ASSERT_EQ(CurrStationCode, 11);
  EXPECT_FALSE(EnterStation(db.Connection(), "ST1"));
  EXPECT_TRUE(EnterStation(db.Connection(), "DESK-LONGER"));
  EXPECT_FALSE(EnterStation(db.Connection(), "DESK-LON  "));
  EXPECT_FALSE(EnterStation(nullptr, "DESK3"));

  Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet("STATIONS", true));
  ASSERT_EQ(t->RecordCount(), 4);
  t->Last();
  EXPECT_EQ(t->FieldByName("ИмяСтанции")->AsString(), "DESK-LON");
  EXPECT_EQ(t->FieldByName("Уровень")->AsInteger(), 3);
  // The key is the table's to give, never the running station's copied.
  EXPECT_NE(t->FieldByName("КодСтанции")->AsInteger(), 11);
  EXPECT_EQ(CurrStationCode, 11) << "the running station keeps its code";
}

}  // namespace
