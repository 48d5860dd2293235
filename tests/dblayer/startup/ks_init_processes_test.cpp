// Engine start-up with several stations, each in its own process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/exceptions/exceptions.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/trans_man.h"
#include "descriptions/schema/kst_file.h"
#include "platform/os/handle.h"
#include "platform/os/ticks.h"
#include "tests/dblayer/startup/engine_peer.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_table_handler.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

using dbtest::EnginePeer;
using dbtest::EngineStation;

// The database of a started station, open in PDBApp.
dbtest::tKsTestSubd* OpenDatabase(const EngineStation& station) {
  TSchemaDef* def = SchemaDefRead(station.Kst());
  def->PutDataBasePath(station.Db());
  auto* db = new dbtest::tKsTestSubd(def);
  PDBApp->Insert(db);
  return db;
}

// Starts station `name`, adds the kinds `first` .. `first` + 2 in one
// application transaction and shuts down; 0 on success.
int AddThreeKinds(const std::string& root, const std::string& name, int32_t first) {
  EngineStation station(root, name);
  ksInstall(station.Kst());
  tTable* kinds = OpenDatabase(station)->GetSubNotVirtTable("ТИПЫ");
  // The table joins the transaction list before StartTransaction, so the three records below go in
  // under the transaction that Commit closes.
  AddTransTab(kinds);
  int16_t level = 0;
  StartTransaction(level);
  for (int32_t key = first; key < first + 3; ++key) {
    kinds->ClearDomain();
    kinds->OwnPIRec()->SetAsIntegerByNumber(1, key);
    kinds->AddDomain();
  }
  Commit(level, false);
  // The table handle is given back while the engine is still running; ksUnInstall comes last.
  FreeObject(kinds);
  ksUnInstall();
  return 0;
}

TEST(KsInitStations, TwoStationsWriteAndAThirdReadsBoth) {
  TempDir dir;
  std::string root = dir.path();
  // Both children are created before this process starts an engine of its own, and each one blocks
  // in AwaitRelease until the parent lets it go.
  ChildProcess first([&](ChildProcess& self) {
    self.AwaitRelease();
    return AddThreeKinds(root, "ST1", 1);
  });
  ChildProcess second([&](ChildProcess& self) {
    self.AwaitRelease();
    return AddThreeKinds(root, "ST2", 101);
  });
  first.Release();  // the first makes the table
  ASSERT_EQ(first.Join(), 0);
  // The second station starts only after the first has been joined, so the two never overlap. It
  // finds the table already made and adds to it.
  second.Release();
  ASSERT_EQ(second.Join(), 0);

  EngineStation third(root, "ST3");
  ksInstall(third.Kst());
  tTable* kinds = OpenDatabase(third)->GetSubNotVirtTable("ТИПЫ");
  // Keys 1 to 3 come from ST1 and 101 to 103 from ST2. Six records show that the second station
  // neither recreated the table nor lost the first one's commit.
  EXPECT_EQ(kinds->tItemNum(), 6);
  FreeObject(kinds);
  ksUnInstall();
}

TEST(KsInitStations, AStartWaitsWhileAnotherStationWorksExclusively) {
  TempDir dir;
  EngineStation station(dir.path(), "ST1");
  // The peer in the child process works on the database before any ksInstall of this test, so its
  // folder is made by hand.
  SCreateDir(station.Db() + "/TRANS");
  ChildProcess holder([&](ChildProcess& self) {
    EnginePeer exclusive(dir.path(), "ST2", "", true);
    self.Ready(exclusive.Status);
    self.AwaitRelease();
  });
  int32_t status = -1;
  // The peer reports its status once it is up. Without this wait the start below could run before
  // the exclusive station exists and would simply succeed.
  ASSERT_TRUE(holder.WaitReady(&status));
  ASSERT_EQ(status, 0);

  os::ManualClock clock;
  // The wait limit is measured on the manual clock, but the other station is a real process. Each
  // simulated sleep therefore also gives up 2 real milliseconds, so that process gets time to run
  // and shut down.
  clock.OnSleep = [](uint64_t) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
  os::ScopedClock scoped(&clock);
  const std::string waiting = "Ожидаем завершения регламентных работ";
  const std::string refused =
      "Идет выполнение регламентных работ. Повторите подгрузку БД через несколько минут.";

  // At the limit the start gives up as a cancelled one does.
  SetKsInitWaitLimitMs(20000);
  EXPECT_EQ(ErrorText<EError>([&] { ksInstall(station.Kst()); }), refused);
  EXPECT_FALSE(IsKsInstalled());
  EXPECT_EQ(station.Texts.front(), waiting);
  // The limit is a process-wide setting. It goes back to ten minutes so that the cancel, and not
  // the limit, ends the next start.
  SetKsInitWaitLimitMs(10 * 60 * 1000);

  // A cancel stops it at the next check.
  int announced = 0;
  // Only the waiting text is counted, because the comparison stands before the increment. The
  // first announcement returns false and the second returns true, which cancels.
  station.Cancel = [&](const tEvent_KsInstallProgress& p) {
    return p.Text == waiting && ++announced == 2;
  };
  EXPECT_EQ(ErrorText<EError>([&] { ksInstall(station.Kst()); }), refused);
  // Still 2 after the failure: once cancelled, the start announces the wait no more.
  EXPECT_EQ(announced, 2);

  // It goes on once the other station has shut down.
  station.Cancel = [&](const tEvent_KsInstallProgress& p) {
    // The counter is still 2 from the cancelled start, so the first waiting text here matches and
    // raises it to 3. Later announcements no longer match, and the holder is released just once.
    // The join makes sure that it has ended before the start checks again.
    if (p.Text == waiting && announced++ == 2) {
      holder.Release();
      holder.Join();
    }
    return false;
  };
  ksInstall(station.Kst());
  EXPECT_TRUE(IsKsInstalled());
  ksUnInstall();
}

TEST(KsInitStations, AnExclusiveStartGivesUpWhileOthersWork) {
  TempDir dir;
  EngineStation station(dir.path(), "ST1");
  SCreateDir(station.Db() + "/TRANS");
  ChildProcess worker([&](ChildProcess& self) {
    EnginePeer shared(dir.path(), "ST2", "");
    self.Ready(shared.Status);
    self.AwaitRelease();
  });
  int32_t status = -1;
  ASSERT_TRUE(worker.WaitReady(&status));
  ASSERT_EQ(status, 0);
  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  SetKsInitWaitLimitMs(20000);
  // The worker stays up through both attempts. This one runs into the limit and ends in an error
  // with a text; the next one is cancelled and ends in EAbort instead.
  EXPECT_EQ(ErrorText<EError>([&] {
              ksInstallEx(station.Kst(), tKsInstallParams{0, 1, 1});
            }),
            "Другие пользователи продолжают работу с базой данных: монопольный доступ не получен.");
  SetKsInitWaitLimitMs(10 * 60 * 1000);
  EXPECT_NE(std::find(station.Texts.begin(), station.Texts.end(),
                      "Ожидаем завершения работы других пользователей"),
            station.Texts.end());
  // Cancels at the first step that has a text but no measured progress, which is how a wait is
  // announced.
  station.Cancel = [](const tEvent_KsInstallProgress& p) {
    return p.Progress == -1 && !p.Text.empty();
  };
  EXPECT_THROW(ksInstallEx(station.Kst(), tKsInstallParams{0, 1, 1}), EAbort)
      << "a cancelled exclusive start is silent";
  EXPECT_FALSE(IsKsInstalled());
  worker.Release();
  EXPECT_EQ(worker.Join(), 0);
}

TEST(KsInitStations, AnExclusiveStartWaitsForReadersOfTheSchemaAndKeepsThemOut) {
  TempDir dir;
  EngineStation station(dir.path(), "ST1");
  std::string kst = station.Kst();
  // The child works in steps, each ended by Ready and held by AwaitRelease: it opens the schema
  // file, closes it, then tries to read the schema and reports 1 if that raised EError. Parent and
  // child must keep the same count of releases and waits, or one of them blocks.
  ChildProcess reader([&](ChildProcess& self) {
    os::FileHandle h = os::kInvalidHandle;
    self.Ready(os::OpenWithMode(kst, 0x40, &h));
    self.AwaitRelease();
    os::CloseFileHandle(h);
    self.Ready(0);
    self.AwaitRelease();
    int refused = 0;
    try {
      FreeObject(SchemaDefRead(kst));
    } catch (const EError&) {
      refused = 1;
    }
    self.Ready(refused);
    self.AwaitRelease();
  });
  int32_t value = -1;
  ASSERT_TRUE(reader.WaitReady(&value));
  ASSERT_EQ(value, 0);

  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  int notices = 0;
  // Starts at -1, so the check for 1 below also fails if the handler never reaches the step where
  // the reader tries again.
  int32_t refused = -1;
  // The handler runs inside the start and drives the reader from there. Each WaitReady holds the
  // start until the reader has finished its step, so the outcome doesn't depend on timing. Waiting
  // for the second notice proves that the start really repeated its attempt while the file was
  // open.
  station.Cancel = [&](const tEvent_KsInstallProgress& p) {
    if (p.Text == "Идет оповещение пользователей" && ++notices == 2) {
      reader.Release();  // the reader closes the file
      reader.WaitReady(&value);
    } else if (p.Text.empty() && p.Flag == 1 && p.Progress == 0) {
      reader.Release();  // held now: the reader tries again
      reader.WaitReady(&refused);
    }
    return false;
  };
  ksInstallEx(kst, tKsInstallParams{0, 1, 1});
  EXPECT_TRUE(IsKsExclusiveInstalled());
  EXPECT_GE(notices, 2);
  EXPECT_EQ(refused, 1) << "a station that starts during maintenance cannot read the schema";
  // The third release lets the child leave its last AwaitRelease and end.
  reader.Release();
  EXPECT_EQ(reader.Join(), 0);
  ksUnInstall();
}

}  // namespace
