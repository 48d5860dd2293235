// The maintenance watch on a test clock, with a second process holding the
// database's .KST the way the administrator's tool does.
#include "dbui/forms/periodic/db_service_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "core/sys/files.h"
#include "lib/progress/progress.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/lock.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "tests/dbui/periodic/periodic_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "uiframework/forms/shell/auto_close_progress.h"
#include "uiframework/forms/shell/progress_forms.h"

namespace {

// The base fixture supplies the database, the owner of the watch and After, which moves the test
// clock. This class adds a main form, silences the countdown's beep and can start a child process
// that locks the .KST file.
class DBServiceCheck : public periodictest::PeriodicFixture {
 protected:
  // Runs once before the first fixture is built, because the constructor already creates a form.
  static void SetUpTestSuite() { StartWidgets(); }
  DBServiceCheck() {
    previousBeep_ = AutoCloseBeepProc;
    AutoCloseBeepProc = nullptr;
    main_ = MakeOwned<TForm>();
    main_->SetBounds(0, 0, 400, 200);
    Application()->SetMainForm(main_.get());
    watch_ = InstallDBServiceCheck(owner_.get());
  }
  // The watch goes first with its owner, while the main form still exists. The application then
  // lets go of the form before it is freed, so that it keeps no dangling pointer.
  ~DBServiceCheck() override {
    owner_.reset();
    Application()->SetMainForm(nullptr);
    main_.reset();
    AutoCloseBeepProc = previousBeep_;
  }
  // A process that holds the .KST denying every other open until released.
  std::unique_ptr<ChildProcess> HoldKst() {
    const std::string kst = db_.Kst();
    auto child = std::make_unique<ChildProcess>([kst](ChildProcess& self) {
      const int fd = open(kst.c_str(), O_RDONLY | O_CLOEXEC);
      // A failed open or lock ends the child with code 1 before it reports ready, so WaitReady
      // fails in the parent. Ready is sent only with the lock held, which means that checks made
      // after HoldKst meet a locked file.
      if (fd < 0 || os::AcquireShareMode(fd, os::kShareAccessRead | os::kShareDenyAll) != 0)
        return 1;
      self.Ready();
      self.AwaitRelease();
      close(fd);
      return 0;
    });
    EXPECT_TRUE(child->WaitReady());
    return child;
  }
  TFrame* Panel() const { return watch_->Countdown()->Panel(); }
  // Call this and Remaining only while the panel is shown: the component they find is used without
  // a null check.
  int Percent() const {
    return As<TProgressBar>(FindComponentByName(Panel(), "ProgressBar", true))->Position();
  }
  std::string Remaining() const {
    return As<TControl>(FindComponentByName(Panel(), "TimePanel", true))->Caption();
  }

  Owned<TForm> main_;
  tDBServiceCheck* watch_ = nullptr;
  TAutoCloseBeepProc previousBeep_ = nullptr;
};

TEST_F(DBServiceCheck, ALockThatPersistsCountsDownAndEndsTheProgram) {
  ASSERT_GE(FileCountRepeat, 2);
  After(kServiceCheckPeriodMs);
  EXPECT_EQ(watch_->CheckCount(), 0) << "a free file";
  std::unique_ptr<ChildProcess> admin = HoldKst();
  // The first busy check sets the count to 1 and shortens the period, so the steps that follow use
  // the shorter one.
  After(kServiceCheckPeriodMs);
  EXPECT_EQ(watch_->CheckCount(), 1);
  EXPECT_EQ(watch_->Period(), kServiceCheckBusyPeriodMs) << "checked every second now";
  // Brings the count from 1 to FileCountRepeat. With a repeat count of 3 these are two more
  // checks, and the countdown starts only at the fourth.
  for (int i = 1; i < FileCountRepeat; ++i) After(kServiceCheckBusyPeriodMs);
  EXPECT_EQ(watch_->CheckCount(), FileCountRepeat);
  EXPECT_EQ(Panel(), nullptr) << "no countdown before the repeat count";
  After(kServiceCheckBusyPeriodMs);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Percent(), 0);
  EXPECT_EQ(Remaining(), "До завершения осталось 60 сек.");
  ASSERT_EQ(periodictest::Record().logout.size(), 1u);
  // The administrator lets go: the countdown goes on all the same.
  admin->Release();
  EXPECT_EQ(admin->Join(), 0);
  // 15 of the 60 seconds have passed, which is 25 percent with 45 left. After 44 more, 59 have
  // passed and 1 is left, and the shutdown comes only when that last second runs out.
  After(15000);
  EXPECT_EQ(Percent(), 25);
  EXPECT_EQ(Remaining(), "До завершения осталось 45 сек.");
  After(44000);
  EXPECT_EQ(Remaining(), "До завершения осталось 1 сек.");
  EXPECT_EQ(periodictest::Record().shutdowns, 0);
  After(1000);
  EXPECT_EQ(periodictest::Record().shutdowns, 1);
  EXPECT_FALSE(watch_->IdleClient()->Enabled);
}

TEST_F(DBServiceCheck, AShortLockIsForgotten) {
  {
    std::unique_ptr<ChildProcess> admin = HoldKst();
    After(kServiceCheckPeriodMs);
    // Starts at 2 because the check above was the first one. With a repeat count of 3 this makes
    // two busy checks, one short of the limit. The child and its lock are gone at the end of the
    // block.
    for (int i = 2; i < FileCountRepeat; ++i) After(kServiceCheckBusyPeriodMs);
    EXPECT_EQ(watch_->CheckCount(), FileCountRepeat - 1);
  }
  After(kServiceCheckBusyPeriodMs);
  EXPECT_EQ(watch_->CheckCount(), 0);
  EXPECT_EQ(watch_->Period(), kServiceCheckPeriodMs);
  EXPECT_EQ(Panel(), nullptr);
}

TEST_F(DBServiceCheck, NoEngineOrNoMainDatabaseIsNotWatched) {
  // The file stays locked throughout, so a count of 0 can only mean that no check was made.
  std::unique_ptr<ChildProcess> admin = HoldKst();
  // Another thread has no engine.
  std::thread([this] { watch_->IdleStep(); }).join();
  EXPECT_EQ(watch_->CheckCount(), 0);
  db_.Connection()->SetMainDatabase(false);
  After(kServiceCheckPeriodMs);
  EXPECT_EQ(watch_->CheckCount(), 0);
  db_.Connection()->SetMainDatabase(true);
}

TEST_F(DBServiceCheck, AnUnexpectedErrorIsLoggedAndSwallowed) {
  LogCapture log;
  const std::string kst = db_.Connection()->DBDName();
  // A path that does not exist makes the check fail for a reason other than a lock. The failure
  // still counts as one, but the period stays long. The real name is put back before teardown.
  db_.Connection()->SetDBDName(kst + ".missing");
  EXPECT_NO_THROW(After(kServiceCheckPeriodMs));
  db_.Connection()->SetDBDName(kst);
  EXPECT_EQ(log.Count("Ошибка проверки начала регламентных работ: "), 1);
  EXPECT_EQ(watch_->CheckCount(), 1);
  EXPECT_EQ(watch_->Period(), kServiceCheckPeriodMs) << "not a maintenance lock";
}

TEST_F(DBServiceCheck, TheEngineStartShowsItsProgressWindow) {
  InstallProgressWindows(true);
  // With Flag 0 the event opens or updates the window, and with Flag 1 it closes it. The handler
  // must leave Flag as it was, which is checked before the second event is sent.
  tEvent_KsInstallProgress data{"Открытие", 0.5L, 0};
  SendEvent(GetAppEventList(), kEvKsInstallProgress, &data);
  ASSERT_NE(watch_->StartProgress(), nullptr);
  EXPECT_EQ(watch_->StartProgress()->Text(), "Открытие");
  EXPECT_EQ(data.Flag, 0);
  data.Flag = 1;
  SendEvent(GetAppEventList(), kEvKsInstallProgress, &data);
  EXPECT_EQ(watch_->StartProgress(), nullptr);
  InstallProgressWindows(false);
}

TEST_F(DBServiceCheck, TheWatchEndsWithTheApplication) {
  auto app = MakeOwned<TSBaseClass>();
  // A separate owner is used, so the watch can be ended here without touching the fixture's own
  // one.
  tDBServiceCheck* other = InstallDBServiceCheck(app.get());
  ASSERT_NE(other, nullptr);
  app.reset();  // no leak under the sanitizers: the watch freed itself
}

}  // namespace
