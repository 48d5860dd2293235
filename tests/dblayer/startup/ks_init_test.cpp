/*
 * Exercises the engine start from the making of its start record to shutdown and restart within
 * one process. The KsInitStart tests give each case its own temporary folder and station, call
 * ksInstall or ksInstallEx, and then look at the folders made and at the installed and exclusive
 * flags. Settings, event handlers, user interface hooks and the wait limit are shared by the whole
 * process, so the tests must put back what would disturb the next one. Waits for other readers run
 * on a manual clock.
 */
#include "dblayer/startup/ks_init.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/exceptions/exceptions.h"
#include "core/sys/ui_hooks.h"
#include "dblayer/startup/time_sync.h"
#include "dblayer/tables/database_base.h"
#include "platform/os/handle.h"
#include "platform/os/ticks.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/support/error_text.h"

namespace {

namespace fs = std::filesystem;
using dbtest::EngineStation;

TEST(KsInit, StartRecordFromTheConfiguration) {
  struct Case {
    int32_t repeat, delay;
    bool exclusive;
    int16_t waitTime, delayUnits, mode;
  };
  // The expected WaitTime fits count times delay divided by 20000: 100 * 1000 gives 5 and 100 *
  // 5000 gives 25. A product that comes to 0.5 still yields 1. The count is taken modulo 65536, so
  // 70000 becomes 4464 and gives 223. DelayUnits is 3 per 1000 ms and stays at 3 for a delay of
  // 100. An exclusive start adds 8 to Mode, 5 becoming 13.
  for (const Case& c : {Case{100, 1000, false, 5, 3, 5}, Case{100, 100, false, 1, 3, 5},
                        Case{100, 5000, false, 25, 15, 5}, Case{70000, 1000, false, 223, 3, 5},
                        Case{100, 1000, true, 5, 3, 13}}) {
    SetDefaultDbParameters();
    DbParameters.RepeatCount = c.repeat;
    DbParameters.DelayInterval = c.delay;
    INIT init = MakeKsInit(c.exclusive, "/db/TRANS", "ST1");
    EXPECT_EQ(init.WaitTime, c.waitTime) << c.repeat << " " << c.delay;
    EXPECT_EQ(init.DelayUnits, c.delayUnits) << c.delay;
    EXPECT_EQ(init.Mode, c.mode);
    EXPECT_EQ(init.Files, 900);
    EXPECT_EQ(init.TransTimeOut, 5);
    EXPECT_EQ(init.TransPath, "/db/TRANS");
    EXPECT_EQ(init.StationName, "ST1");
  }
  SetDefaultDbParameters();
}

// The replacement hooks below capture nothing, so they pass their text and key through these
// variables.
std::string gStatus;
char gKey = 0;

TEST(KsInit, TheDefaultProgressShowsTheWaitAndAKeyCancels) {
  // Both hooks are global; the old ones are kept here and put back at the end.
  TStatusMessageProc status = fStatusMessage;
  TKeyPressedProc key = fKeyPressed;
  fStatusMessage = [](TObject*, const std::string& text, bool) { gStatus = text; };
  fKeyPressed = [] { return gKey; };
  gKey = 0;
  EXPECT_FALSE(SendInstallProgress("Ждем\x03", 0, -1));
  // The closing control character is dropped and the hint about Esc takes its place. Progress -1
  // marks a wait, the kind of step that is shown.
  EXPECT_EQ(gStatus, "Ждем (Esc - отказ)");
  // Cleared first, so that an empty text afterwards proves that the hook was not called.
  gStatus.clear();
  gKey = 27;
  EXPECT_TRUE(SendInstallProgress("Ждем", 0, 0.5L)) << "a key cancels";
  EXPECT_EQ(gStatus, "") << "a measured step is not shown";
  fStatusMessage = status;
  fKeyPressed = key;
}

// Gives each test a folder and a station in it. The folder is declared first because the station
// is built from its path, and so it also outlives the station. The wait limit is reset after each
// test, whatever the test did to it.
class KsInitStart : public ::testing::Test {
 protected:
  void TearDown() override { SetKsInitWaitLimitMs(10 * 60 * 1000); }
  TempDir dir_;
  EngineStation station_{dir_.path(), "ST1"};
};

TEST_F(KsInitStart, AMissingSchemaFileFailsBeforeAnythingIsMade) {
  std::string missing = station_.Db() + "/NONE.KST";
  EXPECT_EQ(ErrorText<EError>([&] { ksInstall(missing); }), "Файла " + missing + " не существует.");
  // The schema file is checked before the transaction folder is created, so a wrong path leaves no
  // trace in the database folder.
  EXPECT_FALSE(fs::exists(station_.Db() + "/TRANS"));
  EXPECT_FALSE(IsKsInstalled());
}

TEST_F(KsInitStart, AStartAndItsShutdown) {
  ksInstall(station_.Kst());
  EXPECT_TRUE(IsKsInstalled());
  EXPECT_FALSE(IsKsExclusiveInstalled());
  EXPECT_TRUE(fs::exists(station_.Db() + "/TRANS/users.lst"));
  EXPECT_TRUE(fs::exists(station_.Local("TEMP") + "/DBMSTMP"));
  ksUnInstall();
  EXPECT_FALSE(IsKsInstalled());
}

TEST_F(KsInitStart, AHandlerMayChangeTheStartRecord) {
  std::string temp = dir_ / "other-temp";
  auto* target = &temp;
  // The handler gets the start record by pointer and changes it in place. That only helps if the
  // event is sent before the folders are made, which the two checks at the end confirm.
  TComEventHandler h = ProcToEventHandler(target, [](void* data, TComEvent& event) {
    static_cast<tEvent_ConfigureKsInit*>(event.Data)->Init.TempPath =
        *static_cast<std::string*>(data);
  });
  InstallAppEventHandler(kEvConfigureKsInit, h);
  ksInstall(station_.Kst());
  // Removed with the same handler value that was installed; left in place it would point to a
  // local string that is gone after the test.
  RemoveAppEventHandler(kEvConfigureKsInit, h);
  EXPECT_TRUE(fs::exists(temp));
  EXPECT_FALSE(fs::exists(station_.Local("TEMP") + "/DBMSTMP"));
}

TEST_F(KsInitStart, ALocalFolderOrAnExclusiveStartNeverSynchronisesTheClock) {
  int syncs = 0;
  TComEventHandler h = ProcToEventHandler(&syncs, [](void* data, TComEvent& event) {
    ++*static_cast<int*>(data);
    event.Handled = true;
  });
  InstallAppEventHandler(kEvSyncTime, h);
  // A time server is set so that a missing one cannot be the reason for a count of zero.
  DbParameters.TimeServer = "server";
  ksInstallEx(station_.Kst(), tKsInstallParams{1, 1, 1});
  ksUnInstall();
  ksInstallEx(station_.Kst(), tKsInstallParams{0, 1, 1});
  EXPECT_TRUE(IsKsExclusiveInstalled());
  RemoveAppEventHandler(kEvSyncTime, h);
  EXPECT_EQ(syncs, 0);
}

TEST_F(KsInitStart, ARefusedStationNameTouchesNothing) {
  // The names climb out of the folder, contain a separator, are too long at 15 characters or hold
  // a control character. The station name must be refused before the user list or the temporary
  // folder is created.
  for (const char* name : {"../up", "a/b", "..", "TOO-LONG-NAME-X", "tab\tname"}) {
    DBStationName = name;
    EXPECT_THROW(ksInstall(station_.Kst()), EError) << name;
    EXPECT_FALSE(fs::exists(station_.Db() + "/TRANS/users.lst")) << name;
    EXPECT_FALSE(fs::exists(station_.Local("TEMP") + "/DBMSTMP")) << name;
    EXPECT_FALSE(IsKsInstalled());
  }
}

TEST_F(KsInitStart, ARestartClosesEveryTableHandleFirst) {
  dbtest::Schema s = dbtest::MakeSchema();
  auto* db = new dbtest::tMemSubd(s.def.release());
  PDBApp->Insert(db);
  // One table is opened fully and the other only through its subschema. The count of zero
  // afterwards shows that the start closed both kinds of handle while the database object itself
  // stayed.
  db->SubSchemaOpen("ГОСТИ")->GetNotVirtTable();
  db->SubSchemaOpen("КОДЫ");
  ksInstall(station_.Kst());
  EXPECT_EQ(db->HandlerCount(), 0);
}

TEST_F(KsInitStart, RestartNeedsAMainDatabase) {
  EXPECT_EQ(ErrorText<EError>([] { ksReInstall(true); }),
            "Рестарт СУБД невозможен, так как нет открытой СУБД.");
}

// The main database of the test: a memory database over the station's
// description.
class MainDatabase {
 public:
  explicit MainDatabase(const EngineStation& station) {
    dbtest::Schema s = dbtest::MakeSchema();
    s.def->PutDataBasePath(station.Db());
    db_ = new dbtest::tMemSubd(s.def.release());
    PDBApp->Insert(db_);
    // The engine asks for the main database by an event, and this handler answers with db_.
    // Without it a restart fails, as the test above shows.
    InstallAppEventHandler(kEvGetMainSubd, ProcToEventHandler(db_, &Answer));
  }
  // The handler is built again from the same object and procedure, the pair it was installed with.
  // The database is not deleted here.
  ~MainDatabase() { RemoveAppEventHandler(kEvGetMainSubd, ProcToEventHandler(db_, &Answer)); }

 private:
  static void Answer(void* db, TComEvent& event) {
    static_cast<tEvent_GetMainSubd*>(event.Data)->Subd = static_cast<tASubd*>(db);
  }
  tASubd* db_;
};

TEST_F(KsInitStart, ExclusiveModeThatCannotHoldTheSchemaFileStaysShared) {
  MainDatabase main(station_);
  ksInstall(station_.Kst());
  os::FileHandle reader = os::kInvalidHandle;
  // This open handle on the schema file is what keeps exclusive mode from being reached.
  ASSERT_EQ(os::OpenWithMode(station_.Kst(), 0x40, &reader), 0);
  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  EXPECT_EQ(ErrorText<EError>([] { ksSetToExclusiveMode(); }),
            "Не смогли проинформировать пользователей о начале регламентных работ.");
  os::CloseFileHandle(reader);
  // The failed switch must leave the engine running in shared mode, not shut down halfway.
  EXPECT_TRUE(IsKsInstalled());
  EXPECT_FALSE(IsKsExclusiveInstalled());
  ASSERT_FALSE(station_.Texts.empty());
  EXPECT_EQ(station_.Texts.front(), "Идет оповещение пользователей");

  // Once nobody reads it, the hold is taken.
  ksSetToExclusiveMode();
  EXPECT_TRUE(IsKsExclusiveInstalled());
  // A plain restart gives up exclusive mode and returns to shared work.
  ksReInstall(true);
  EXPECT_FALSE(IsKsExclusiveInstalled());
}

}  // namespace
