#include "dbui/auth/password.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/db_const.h"
#include "descriptions/old_auth_const.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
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
    // Installed for good; before the stand-in below, so that it runs first.
    InstallPassword();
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
  EXPECT_NE(error.find("Имя рабочей станции \"ST9\" отсутствует в списке рабочих станций."),
            std::string::npos)
      << error;
  EXPECT_FALSE(db.Connection()->Connected());
  EXPECT_EQ(CurrStationCode, 77);
}

TEST_F(StationIdentification, NoSchemaDescriptionIsRefusedWithoutAMessage) {
  InstallPassword();
  tEvent_SubdOpen data;
  SendEvent(GetAppEventList(), kEvSubdOpenMain, &data);
  EXPECT_TRUE(data.Refuse);
  data.Refuse = true;
  SendEvent(GetAppEventList(), kEvSubdOpenMain, &data);
  EXPECT_TRUE(data.Refuse) << "a refusal stays";
}

}  // namespace
