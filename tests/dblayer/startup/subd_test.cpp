#include "dblayer/startup/subd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/startup/ks_init.h"
#include "descriptions/schema/schema_def.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "tests/dblayer/startup/engine_peer.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/child_process.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/error_text.h"

namespace {

// Memory handlers in place of engine ones, and a record of the open events.
class SubdOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFactory_ = CGetHandler;
    CGetHandler = [](TSubSchema* t) -> tAHandler* { return new dbtest::tMemHandler(t); };
    previousMaster_ = PDBApp;
    PDBApp = master_.get();
    for (std::string_view id : {kEvSubdOpen, kEvSubdOpen2, kEvSubdOpenMain}) {
      InstallAppEventHandler(id, Recorder());
    }
  }
  void TearDown() override {
    for (std::string_view id : {kEvSubdOpen, kEvSubdOpen2, kEvSubdOpenMain}) {
      RemoveAppEventHandler(id, Recorder());
    }
    master_->DisposeSubjects();
    PDBApp = previousMaster_;
    CGetHandler = previousFactory_;
  }
  TComEventHandler Recorder() { return ProcToEventHandler(this, &Record); }
  static void Record(void* self, TComEvent& event) {
    auto* test = static_cast<SubdOpen*>(self);
    const std::string id = EventId(event);
    test->events_.push_back(id);
    static_cast<tEvent_SubdOpen*>(event.Data)->Refuse = test->refuse_ == id;
  }
  TSubd* Open(bool makeMain, const std::string& project = "") {
    TSchemaDef* schema = dbtest::MakeSchema().def.release();
    dbtest::AddTable(schema, "REGISTRY", "", kSubKindEngine);
    return ProjectOpenBySchema(schema, makeMain, project, 0);
  }

  Owned<tDBMaster> master_ = MakeOwned<tDBMaster>();
  tDBMaster* previousMaster_ = nullptr;
  TGetHandlerProc previousFactory_ = nullptr;
  std::vector<std::string> events_;
  std::string_view refuse_;
};

TEST_F(SubdOpen, OneMainDatabaseAndTheEventsOfEachOpen) {
  TSubd* first = Open(true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(events_, (std::vector<std::string>{"7ALHGNDW", "E12USDLFZ", "5V7O0GKKY"}));
  EXPECT_EQ(GetMainSUBD(), first);
  events_.clear();
  TSubd* second = Open(true);  // another main one is open: an ordinary database
  EXPECT_EQ(events_, (std::vector<std::string>{"7ALHGNDW", "E12USDLFZ"}));
  EXPECT_FALSE(IsMainSUBD(second));
  EXPECT_TRUE(IsMainSUBD(first));
  EXPECT_EQ(GetMainDataBase(), first);
  FreeObject(first);
  EXPECT_EQ(GetMainSUBD(), nullptr);
  EXPECT_EQ(GetMainDataBase(), nullptr);  // two open, none main
  Open(false);
  EXPECT_EQ(GetMainDataBase(), nullptr);
}

TEST_F(SubdOpen, ARefusalStopsTheOpenSilently) {
  refuse_ = kEvSubdOpen;
  EXPECT_EQ(Open(true), nullptr);
  EXPECT_EQ(events_, (std::vector<std::string>{"7ALHGNDW"}));
  EXPECT_TRUE(master_->Databases().empty());
  // An unknown project: nothing sent.
  refuse_ = "";
  events_.clear();
  EXPECT_EQ(Open(true, "NOSUCH"), nullptr);
  EXPECT_TRUE(events_.empty());
  TSchemaDef* none = nullptr;
  EXPECT_EQ(ProjectOpenBySchema(none, true, "", 0), nullptr);
}

TEST_F(SubdOpen, TablesAreFoundInAnyCaseByTheirFirstEightCharacters) {
  TSubd* db = Open(false);
  tAHandler* guests = db->SubSchemaOpen("гости");
  ASSERT_NE(guests, nullptr);
  EXPECT_EQ(db->SubSchemaOpen("ГОСТИ"), guests);
  tAHandler* registry = db->SubSchemaOpen("registry");
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(db->SubSchemaOpen("RegistryOfGuests"), registry);
  EXPECT_THROW(db->SubSchemaOpen("НЕТ"), EDBException);
  EXPECT_FALSE(db->UpdateSubTrans("КОДЫ"));  // no handler yet
  EXPECT_THROW(db->GetSubEmptyTable("ГОСТИ"), EError);  // not an engine table
}

TEST_F(SubdOpen, ASchemaFileNameLongerThan255IsRefused) {
  const std::string name = "/tmp/" + std::string(251, 'x') + ".KST";
  EXPECT_NE(ErrorText<EError>([&] { DataBaseOpen(name, true); }).find("255"), std::string::npos);
}

TEST(SubdFactory, KindsOfTables) {
  dbtest::Schema s = dbtest::MakeSchema();
  s.guests->PutSubSchemaKind(2);
  EXPECT_THROW(GetMyHandler(s.guests), EError);
  s.guests->PutSubSchemaKind(3);
  EXPECT_THROW(GetMyHandler(s.guests), EError);
  EXPECT_EQ(GetMyHandler(s.codes), nullptr);  // code tables have their own factory
}

TEST(SubdRestart, RestartsOnTheMainDatabaseSharedAndExclusive) {
  TempDir dir;
  dbtest::EngineStation station(dir.path(), "ST1");
  ksInstall(station.Kst());
  TSubd* db = DataBaseOpen(station.Kst(), true);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(GetMainSUBD(), db);
  ksReInstall(true);
  EXPECT_TRUE(IsKsInstalled());
  ksSetToExclusiveMode();
  EXPECT_TRUE(IsKsExclusiveInstalled());
  ksReInstall(true);
  EXPECT_TRUE(IsKsInstalled());
  EXPECT_FALSE(IsKsExclusiveInstalled());
  FreeObject(db);
}

TEST(SubdRestart, ATableInAnotherStationsTransactionRefusesTheStart) {
  TempDir dir;
  ChildProcess peer([&](ChildProcess& self) {
    self.AwaitRelease();
    dbtest::EnginePeer other(dir.path(), "ST2", "ТИПЫ");
    self.Ready(other.Status == 0 ? other.Hold() : other.Status);
    self.AwaitRelease();
    other.Finish();
  });
  dbtest::EngineStation station(dir.path(), "ST1");
  ksInstall(station.Kst());
  TSubd* db = DataBaseOpen(station.Kst(), true);
  ASSERT_NE(db, nullptr);
  TSubSchema* kinds = db->Schema()->FindSubSchemaAddr("ТИПЫ");
  kinds->PutModeOpen(7);  // shared with the other station
  ASSERT_EQ(CreateTable(true, kinds), 0);
  ASSERT_NE(db->SubSchemaOpen("ТИПЫ"), nullptr);
  peer.Release();
  int32_t held = -1;
  ASSERT_TRUE(peer.WaitReady(&held));
  ASSERT_EQ(held, 0);
  AddTransSub(db, "ТИПЫ");
  int16_t level = -1;
  try {
    StartTransaction(level);
    FAIL() << "the start went through";
  } catch (const EKSException& e) {
    EXPECT_EQ(std::abs(e.Code()), 72);
  }
  EXPECT_FALSE(IsTransaction());
  ClearTrans();
  peer.Release();
  EXPECT_EQ(peer.Join(), 0);
  FreeObject(db);
}

}  // namespace
