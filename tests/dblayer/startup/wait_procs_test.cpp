/*
 * Runs the wait procedures that hold the program up while a key, the data or a transaction start
 * is not yet available, and checks how long they go on, what they show and when they give up. Time
 * comes from a manual clock, so a wait of 100 seconds ends at once and its length is read exactly
 * from the ticks. The waits ask for a progress window by an event; the handler here answers it
 * with a tProgress that a TDisplay watches. A call with true is one attempt, and a call with false
 * ends the loop, after which the next wait starts with a new window.
 */
#include "dblayer/startup/wait_procs.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/records/ks_repeat.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/kst_file.h"
#include "lib/progress/progress_events.h"
#include "tests/dblayer/startup/engine_peer.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/lib/progress/progress_display.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_table_handler.h"
#include "tests/support/temp_dir.h"

namespace {

using progress_test::TDisplay;

// A headless display for every progress the waits ask for, on a manual
// clock; the configuration starts at its defaults (100 attempts, 1000 ms).
class Waits : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultDbParameters();
    InstallAppEventHandler(kEvCreateProgress, ProcToEventHandler(this, &Create));
  }
  // The loops keep their state between calls and so beyond a test. They are ended with false while
  // the display and the handler still exist, and the global parameters and TestMess are reset for
  // the next test.
  void TearDown() override {
    WaitForKeyForming(false);
    WaitForDataAccess(false);
    WaitForTransactionStart(false, "", 0);
    RemoveAppEventHandler(kEvCreateProgress, ProcToEventHandler(this, &Create));
    SetDefaultDbParameters();
    TestMess.clear();
  }
  // Static because the handler is a plain function with a data pointer, through which the fixture
  // comes back. Removal names the same pair of pointer and function as the installation.
  static void Create(void* data, TComEvent& event) {
    auto* self = static_cast<Waits*>(data);
    auto* request = static_cast<tEvent_CreateProgress*>(event.Data);
    // The new progress goes back to the asker through Result; the fixture keeps no pointer of its
    // own to free.
    request->Result = new tProgress;
    ++self->windows;
    self->display->Attach(request->Result);
    self->display->AllowCancel();
  }

  // Must stand before useClock_: members are destroyed in reverse order, so the scope ends while
  // the clock it points to still exists.
  os::ManualClock clock_{5000};
  os::ScopedClock useClock_{&clock_};
  Owned<TDisplay> display = MakeOwned<TDisplay>();
  int windows = 0;
};

TEST_F(Waits, AnAttemptLimitOfZeroGivesUpWithoutWaiting) {
  DbParameters.RepeatCount = 0;
  EXPECT_FALSE(WaitForKeyForming(true));
  EXPECT_EQ(clock_.Ticks(), 5000u);
}

TEST_F(Waits, TheDefaultConfigurationGivesUpAfterAHundredAttemptsOfTheDelay) {
  int attempts = 0;
  while (WaitForKeyForming(true)) ++attempts;
  // Each of the 100 granted attempts sleeps 1000 ms, which takes the clock from 5000 to 105000.
  // The refusing call after them adds no delay.
  EXPECT_EQ(attempts, 100);
  EXPECT_EQ(clock_.Ticks(), 5000u + 100 * 1000);
  EXPECT_EQ(windows, 1);  // one window spans every attempt of the wait
  EXPECT_FLOAT_EQ(display->ratios.back(), 1.0f);
  EXPECT_FALSE(WaitForKeyForming(false));
  // The next wait starts afresh.
  DbParameters.RepeatCount = 1;
  // With a limit of 1 this passes only if the 100 attempts counted before were forgotten.
  EXPECT_TRUE(WaitForKeyForming(true));
  EXPECT_EQ(windows, 2);
}

TEST_F(Waits, OutsideATransactionADeclinedContinuationStopsAtTheNextCheck) {
  EXPECT_TRUE(WaitForDataAccess(true));
  // From here on the display cancels; its answer to the question then decides whether the wait
  // ends.
  display->cancel = true;
  const uint64_t before = clock_.Ticks();
  EXPECT_FALSE(WaitForDataAccess(true));
  // Stopped at the first check that reached the display (the progress
  // passes updates on at most every 333 ms), long before the delay.
  EXPECT_LT(clock_.Ticks() - before, 400u);
  EXPECT_EQ(display->question, "Прерывание ожидания нежелательно. Продолжить ожидание?");
  // A user who answers that the wait goes on keeps it going.
  display->confirm = false;
  EXPECT_TRUE(WaitForDataAccess(true));
}

TEST_F(Waits, EndingALoopThatNeverWaitedIsHarmless) {
  EXPECT_FALSE(WaitForDataAccess(false));
  EXPECT_FALSE(WaitForKeyForming(false));
  EXPECT_FALSE(WaitForTransactionStart(false, "", 0));
  EXPECT_EQ(windows, 0);
}

TEST_F(Waits, TheWindowIsMarkedAndItsCancelDoesNotAsk) {
  tWaitPI* indicator = nullptr;
  // The indicator is passed by reference and its null means that no wait is running. The first
  // step with true creates it, and the step with false below frees it and sets it back to null.
  EXPECT_TRUE(WaitStep(indicator, "m", 3, true, 0));
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(IsWaitPIProgress(indicator->Progress()));
  EXPECT_FALSE(indicator->Progress()->AskBeforeCancel());
  EXPECT_EQ(display->texts.front(), "m");
  tProgress plain;
  EXPECT_FALSE(IsWaitPIProgress(&plain));
  EXPECT_FALSE(IsWaitPIProgress(nullptr));
  EXPECT_FALSE(WaitStep(indicator, "m", 3, false, 0));
  EXPECT_EQ(indicator, nullptr);
}

TEST_F(Waits, TheDataAccessMessageIsCutTo54Characters) {
  // The fixed text has 34 characters and this addition 14, so the 48 together stay whole. With the
  // 40 letters below it would be 74, and the cut leaves 20 of them.
  TestMess = " (ksTableOpen)";
  EXPECT_EQ(DataAccessWaitMessage(), "Ожидаем открытия доступа к данным. (ksTableOpen)");
  TestMess = std::string(40, 'x');
  const std::string message = DataAccessWaitMessage();
  EXPECT_EQ(message.size(), 54u);
  EXPECT_EQ(message, ("Ожидаем открытия доступа к данным." + TestMess).substr(0, 54));
}

TEST_F(Waits, WithoutADisplayTheWaitRunsOnWithoutCancel) {
  RemoveAppEventHandler(kEvCreateProgress, ProcToEventHandler(this, &Create));
  DbParameters.RepeatCount = 2;
  EXPECT_TRUE(WaitForKeyForming(true));
  EXPECT_TRUE(WaitForKeyForming(true));
  EXPECT_FALSE(WaitForKeyForming(true));
  // Two granted attempts of 1000 ms each; the third call is refused at once.
  EXPECT_EQ(clock_.Ticks(), 5000u + 2000);
  // Put back so that TearDown finds the handler it removes.
  InstallAppEventHandler(kEvCreateProgress, ProcToEventHandler(this, &Create));
}

// Another station (a child process) holds ТИПЫ in its transaction until
// this one's first wait releases it: the start waits through the window and
// goes on. Inside the transaction a wait then offers no cancel.
TEST(WaitsWithStations, TheTransactionStartWaitsForAHeldTableAndGoesOnAfterTheRelease) {
  TempDir dir;
  // The child moves in three steps, one for each release: it opens the database and holds the
  // table, then finishes its transaction, then leaves. The status it reports after the first two
  // tells this process that the step is done, so neither side depends on timing.
  ChildProcess peer([&](ChildProcess& self) {
    self.AwaitRelease();
    dbtest::EnginePeer other(dir.path(), "ST2", "ТИПЫ");
    self.Ready(other.Status == 0 ? other.Hold() : other.Status);
    self.AwaitRelease();
    self.Ready(other.Finish());
    self.AwaitRelease();
  });
  auto station = std::make_unique<dbtest::EngineStation>(dir.path(), "ST1");
  ksInstall(station->Kst());
  TSchemaDef* def = SchemaDefRead(station->Kst());
  def->PutDataBasePath(station->Db());
  auto* db = new dbtest::tKsTestSubd(def);
  PDBApp->Insert(db);
  db->GetSubNotVirtTable("ТИПЫ");  // made before the other station opens it
  peer.Release();
  int32_t held = -1;
  ASSERT_TRUE(peer.WaitReady(&held));
  ASSERT_EQ(held, 0);

  Owned<TDisplay> display = MakeOwned<TDisplay>();
  auto create = [](void* data, TComEvent& event) {
    auto* request = static_cast<tEvent_CreateProgress*>(event.Data);
    request->Result = new tProgress;
    static_cast<TDisplay*>(data)->Attach(request->Result);
  };
  InstallAppEventHandler(kEvCreateProgress, ProcToEventHandler(display.get(), create));
  os::ManualClock clock{5000};
  int32_t released = -1;
  // The peer lets go of the table from inside the first sleep. The start has therefore surely met
  // the held table once before it can succeed. The check of released keeps later sleeps from
  // sending another release, which would end the child early.
  clock.OnSleep = [&](uint64_t) {
    if (released != -1) return;
    peer.Release();
    ASSERT_TRUE(peer.WaitReady(&released));
  };
  // Held in an optional so that the manual clock can be taken off before the child is joined and
  // the station closed.
  std::optional<os::ScopedClock> useClock(&clock);
  InstallWaitProcs();

  AddTransSub(db, "ТИПЫ");
  int16_t level = -1;
  StartTransaction(level);
  EXPECT_TRUE(IsTransaction());
  EXPECT_EQ(released, 0);
  ASSERT_FALSE(display->texts.empty());
  EXPECT_EQ(display->texts.front(), "Ожидаем освобождения таблицы.");

  EXPECT_TRUE(WaitForDataAccess(true));
  // The second switch is off, so the window offers no cancel. That is why the next wait runs its
  // full 1000 ms and asks nothing, although the display is set to cancel.
  EXPECT_FALSE(display->switches[std::string(kEvProgressSwitch2)]);
  display->cancel = true;
  const uint64_t before = clock.Ticks();
  EXPECT_TRUE(WaitForDataAccess(true));
  EXPECT_EQ(clock.Ticks() - before, 1000u);
  EXPECT_TRUE(display->question.empty());
  WaitForDataAccess(false);
  Commit(level, false);

  RemoveWaitProcs();
  useClock.reset();
  RemoveAppEventHandler(kEvCreateProgress, ProcToEventHandler(display.get(), create));
  peer.Release();
  EXPECT_EQ(peer.Join(), 0);
  station.reset();
}

int gBoxFlags = 0;
int gBoxAnswer = kMbResultYes;
// Stands in for the message box: it keeps both flag arguments joined in one number and returns the
// answer set beforehand.
int Box(const std::string&, int kind, int buttons) {
  gBoxFlags = kind | buttons;
  return gBoxAnswer;
}

TEST(DuplicateKey, TheUserIsAskedWhetherToChangeTheKey) {
  // The box procedure is global, so the former one is kept and put back after both answers are
  // tried.
  TMessageBoxWindowProc previous = MessageBoxWindowProc;
  MessageBoxWindowProc = &Box;
  for (int answer : {kMbResultYes, kMbResultNo}) {
    gBoxAnswer = answer;
    EXPECT_EQ(AskChangeDuplicateKey(), answer == kMbResultYes);
    EXPECT_EQ(gBoxFlags, 0x304);
  }
  MessageBoxWindowProc = previous;
}

TEST(WaitInstall, TheWaitsGoInAndComeOut) {
  InstallWaitProcs();
  EXPECT_EQ(TraStartWaitProc, &WaitForTransactionStart);
  EXPECT_EQ(AccessWaitProc, &WaitForDataAccess);
  EXPECT_EQ(RepAddSimProc, &WaitForKeyForming);
  EXPECT_EQ(RepUserAddProc, &AskChangeDuplicateKey);
  RemoveWaitProcs();
  EXPECT_EQ(TraStartWaitProc, &WithOutWaitTraStart);
  EXPECT_EQ(RepAddSimProc, &WithOutRepAddSim);
  EXPECT_EQ(RepUserAddProc, &WithOutRepUserAdd);
  // The access wait is checked by a call instead of by its address: after removal it refuses at
  // once even when asked to wait.
  EXPECT_FALSE(AccessWaitProc(true));
}

}  // namespace
