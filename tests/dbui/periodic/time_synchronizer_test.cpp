/*
 * Drives the time synchroniser by hand: After moves a manual tick clock and runs one idle pass, in
 * which the synchroniser acts once its current period has elapsed. Its attempt arrives at
 * AnswerSync as an application event, and gSync decides whether it succeeds, is not permitted,
 * fails or fails fatally. The tests then read the failure count, state and period, together with
 * the recorded beeps, status texts and shutdowns. The answers and records are globals, so the
 * fixture resets them, and a test sets gSync before the pass that is to see it.
 */
#include "dbui/periodic/time_synchronizer.h"

#include <gtest/gtest.h>

#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/time_sync.h"
#include "platform/os/local_clock.h"
#include "platform/rtl/format.h"
#include "tests/dbui/periodic/periodic_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using periodictest::Record;

// How the data layer's synchronisation answers, and how often it was asked.
enum class Sync { kOk, kFails, kNotPermitted, kFatal };
Sync gSync = Sync::kOk;
int gSyncs = 0;
void AnswerSync(void*, TComEvent& event) {
  ++gSyncs;
  auto* data = static_cast<tEvent_SyncTime*>(event.Data);
  // Set before the switch, so the event counts as handled even when the answer is an exception.
  event.Handled = true;
  switch (gSync) {
    case Sync::kOk:
      data->Clock = eClockSet::kSet;
      return;
    case Sync::kNotPermitted:
      data->Clock = eClockSet::kNotPermitted;
      return;
    case Sync::kFails:
      throw EError("Ошибка. Не удалось синхронизировать время с сервером.");
    case Sync::kFatal:
      throw EUnrecoverableError("Сервер недоступен.");
  }
}

std::string gErrorBox;

class TimeSynchronizerTest : public periodictest::PeriodicFixture {
 protected:
  TimeSynchronizerTest() {
    gSync = Sync::kOk;
    gSyncs = 0;
    gErrorBox.clear();
    InstallAppEventHandler(kEvSyncTime, ProcToEventHandler(&AnswerSync));
    // One beep adds two numbers, pitch and length, so a list of four entries means two beeps.
    previousBeep_ = SetTimeSyncBeepProc([](int hz, int ms) {
      Record().beeps.push_back(hz);
      Record().beeps.push_back(ms);
    });
    previousBox_ = SetTimeSyncErrorBoxProc([](const std::string& t) { gErrorBox = t; });
  }
  ~TimeSynchronizerTest() override {
    SetTimeSyncErrorBoxProc(previousBox_);
    SetTimeSyncBeepProc(previousBeep_);
    RemoveAppEventHandler(kEvSyncTime, ProcToEventHandler(&AnswerSync));
  }
  TTimeSynchronizer* Start(bool onNetwork) {
    // The folder is set before the synchroniser is created, so it finds the database on a network
    // from the start. The object belongs to owner_, and the tests do not delete it.
    if (onNetwork) fs_.folder = db_.Folder();
    return new TTimeSynchronizer(owner_.get());
  }
  int32_t Interval() const { return wPeriodSync() * 60000; }

  LogCapture log_;
  // The seconds are multiplied as 64-bit values, since the product in nanoseconds does not fit 32
  // bits.
  os::ManualWallClock wall_{int64_t{1700000000} * 1000000000};
  os::ScopedWallClock scopedWall_{&wall_};

 private:
  TBeepProc previousBeep_;
  TErrorBoxProc previousBox_;
};

TEST_F(TimeSynchronizerTest, TheChecksLiveAsLongAsTheirOwner) {
  Owned<TSBaseClass> application = MakeOwned<TSBaseClass>();
  const int before = GetIdleManager(nullptr)->ClientCount();
  CreateTimeChecks(application.get());
  // Two idle clients appear, and both leave with the owner; one left behind would be called after
  // its object is gone.
  EXPECT_EQ(GetIdleManager(nullptr)->ClientCount(), before + 2);
  application.reset();
  EXPECT_EQ(GetIdleManager(nullptr)->ClientCount(), before);
}

TEST_F(TimeSynchronizerTest, ALocalDatabaseNeverSynchronises) {
  // Set to fail so that an attempt made by mistake would show in the failure count as well.
  gSync = Sync::kFails;
  TTimeSynchronizer* sync = Start(false);
  for (int i = 0; i < 4; ++i) After(Interval());
  EXPECT_EQ(gSyncs, 0);
  EXPECT_EQ(sync->FailCount, 0);
  EXPECT_EQ(sync->State, 0);
}

TEST_F(TimeSynchronizerTest, ThreeFailuresAnnounceTheEndAndShutDown) {
  gSync = Sync::kFails;
  TTimeSynchronizer* sync = Start(true);
  After(Interval());
  EXPECT_EQ(sync->FailCount, 1);
  EXPECT_EQ(sync->Period(), TTimeSynchronizer::kRetryMs);
  After(TTimeSynchronizer::kRetryMs);
  EXPECT_EQ(sync->FailCount, 2);
  EXPECT_EQ(sync->State, 0);
  EXPECT_TRUE(Record().beeps.empty());

  // The moment of the end as the status line shows it: the clock's local
  // time 300 s after the third failure.
  const os::LocalDateTime now = os::LocalNow();
  // Counted in minutes of the day so that the hour can wrap: 23:58 gives 1438 + 5 = 1443, which
  // prints as 00:03. After moves the ticks and not the wall clock, so the time read here still
  // holds at the third failure.
  const int minutes = now.hour * 60 + now.minute + 5;
  const std::string end = Format("%02d:%02d", minutes / 60 % 24, minutes % 60);
  After(TTimeSynchronizer::kRetryMs);
  EXPECT_EQ(gSyncs, 3);
  EXPECT_EQ(sync->State, 1);
  EXPECT_EQ(sync->Period(), TTimeSynchronizer::kAnnounceMs);
  EXPECT_EQ(Record().beeps, (std::vector<int>{659, 310}));
  ASSERT_FALSE(Record().status.empty());
  EXPECT_EQ(Record().status.back(),
            std::string(" Не удалось установить время, программа будет прервана в ") + end);
  EXPECT_EQ(log_.Count("Выход из программы из-за ошибки установки времени.\r\nДоступные методы "
                       "синхронизации - "),
            1);

  // Stops one millisecond short of the period to fix the exact boundary; the next millisecond
  // brings the second state.
  After(TTimeSynchronizer::kAnnounceMs - 1);
  EXPECT_EQ(sync->State, 1);
  After(1);
  EXPECT_EQ(sync->State, 2);
  EXPECT_EQ(AppExitCode(), kTimeSyncExitCode);
  EXPECT_EQ(Record().beeps.size(), 4u);
  // The second state sets the exit code and beeps again, but the shutdown itself waits for one
  // more period.
  EXPECT_EQ(Record().shutdowns, 0);
  After(TTimeSynchronizer::kShutdownMs);
  EXPECT_EQ(Record().shutdowns, 1);
  EXPECT_EQ(gSyncs, 3) << "no further attempt once the end is announced";
}

TEST_F(TimeSynchronizerTest, SuccessAndNotPermittedResetTheFailures) {
  gSync = Sync::kFails;
  TTimeSynchronizer* sync = Start(true);
  After(Interval());
  After(TTimeSynchronizer::kRetryMs);
  EXPECT_EQ(sync->FailCount, 2);
  // Two failures stand before the first answer. If an answer did not clear them, the failure that
  // follows would be the third and announce the end; instead it counts as 1.
  for (Sync answer : {Sync::kNotPermitted, Sync::kOk}) {
    gSync = answer;
    After(TTimeSynchronizer::kRetryMs);
    EXPECT_EQ(sync->FailCount, 0);
    EXPECT_EQ(sync->Period(), Interval());
    gSync = Sync::kFails;
    After(Interval());
    EXPECT_EQ(sync->FailCount, 1);
  }
  EXPECT_EQ(Record().shutdowns, 0);
}

TEST_F(TimeSynchronizerTest, AFatalErrorShowsTheFourParagraphsAndShutsDown) {
  gSync = Sync::kFatal;
  TTimeSynchronizer* sync = Start(true);
  // A fatal error does not wait for three failures: the first attempt shuts the program down.
  After(Interval());
  EXPECT_EQ(Record().shutdowns, 1);
  EXPECT_EQ(gErrorBox, Format(_STimeSyncFatal, "Сервер недоступен.", _STimeSyncFatal1,
                              _STimeSyncFatal2, _STimeSyncFatal3));
  EXPECT_EQ(log_.Count(_STimeSyncFatal1), 1);
  // The idle client is switched off, so later idle passes start no further attempt.
  EXPECT_FALSE(sync->IdleClient()->Enabled);
}

}  // namespace
