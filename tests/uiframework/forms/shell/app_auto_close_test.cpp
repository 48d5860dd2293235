/*
 * Tests the parts of an automatic shutdown: the countdown panel on the main form, the forced end
 * of the run with its single logout, and the refusal to minimize under a modal dialog. The fixture
 * makes a main form for each test and clears the terminated state afterwards, since the
 * application object is shared by the whole process. Steps that must happen inside a blocking Run
 * or ShowModal are queued with a zero timer before that call.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <string>
#include <utility>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "tests/support/auth_test_connection.h"
#include "tests/support/denying_authorization.h"
#include "uiframework/forms/shell/app_shutdown.h"
#include "uiframework/forms/shell/auto_close_progress.h"
#include "uiframework/forms/shell/minimize_guard.h"
#include "uiframework/shell/authorization.h"

namespace {

class AppAutoClose : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    InstallAppShutdown(true);
    main_ = new TForm;
    main_->SetBounds(0, 0, 800, 400);
    Application()->SetMainForm(main_);
    // A shutdown may free the main form itself. The handler then clears main_, so TearDown doesn't
    // free it a second time.
    InstallEventHandler(main_, kEvBeforeFree, ProcToEventHandler(this, &Freed));
  }
  void TearDown() override {
    InstallAppShutdown(false);
    // The application lets go of the form before it is freed, and ClearTermination needs a run
    // without a main form.
    Application()->SetMainForm(nullptr);
    if (main_ != nullptr) FreeObject(main_);
    ClearTermination();
  }
  // A run that ended leaves the application terminated for the rest of the
  // process, where shown windows stay hidden. A run without a main form
  // that is kept running once clears that; the loop it comes back to is
  // left at once.
  static void ClearTermination() {
    if (!Application()->Terminated()) return;
    bool kept = false;
    const TComEventHandler keepOnce = ProcToEventHandler(&kept, [](void* self, TComEvent& e) {
      // The first terminate event sets the flag, answers true to keep the run going and queues the
      // exit. A later one finds the flag set and returns without an answer, so the run can end.
      if (std::exchange(*static_cast<bool*>(self), true)) return;
      *static_cast<bool*>(e.Data) = true;
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
    InstallAppEventHandler(kEvAppTerminate, keepOnce);
    Application()->Run();
    RemoveAppEventHandler(kEvAppTerminate, keepOnce);
    EXPECT_FALSE(Application()->Terminated());
  }
  static void Freed(void* self, TComEvent&) { static_cast<AppAutoClose*>(self)->main_ = nullptr; }

  TForm* main_ = nullptr;
};

int gBeeps = 0;

TEST_F(AppAutoClose, CountdownPanelBeepsOnWholeStepsAndIsMadeOnce) {
  TAutoCloseBeepProc saved = AutoCloseBeepProc;
  // The beep is a replaceable procedure without a context argument, hence the global counter. The
  // saved one is put back at the end.
  AutoCloseBeepProc = [] { ++gBeeps; };
  TAppAutoCloseProgress progress;
  const struct {
    int32_t position;
    int64_t remaining;
    int beeps;
    const char* shown;
  } cases[] = {
      {0, 60000, 1, "До завершения осталось 60 сек."},
      {1, 59999, 0, "До завершения осталось 59 сек."},
      {50, 30005, 1, "До завершения осталось 30 сек."},
  };
  TFrame* panel = nullptr;
  for (const auto& c : cases) {
    gBeeps = 0;
    // The caption shows whole seconds rounded down: 59999 ms gives 59 and 30005 ms gives 30. The
    // beep doesn't need an exact multiple, as 30005 ms sounds one too. The position goes to the
    // bar unchanged.
    progress.UpdateProgress(c.position, c.remaining);
    EXPECT_EQ(gBeeps, c.beeps) << c.remaining;
    if (panel == nullptr) panel = progress.Panel();
    EXPECT_EQ(progress.Panel(), panel) << "one panel";
    EXPECT_EQ(As<TControl>(FindComponentByName(panel, "TimePanel", true))->Caption(), c.shown);
    EXPECT_EQ(As<TProgressBar>(FindComponentByName(panel, "ProgressBar", true))->Position(),
              c.position);
  }
  EXPECT_EQ(panel->Owner(), main_);
  EXPECT_EQ(panel->Parent(), main_);
  EXPECT_EQ(panel->Align(), alBottom);
  EXPECT_EQ(panel->Height(), 32);
  progress.FreeProgress();
  EXPECT_EQ(progress.Panel(), nullptr);
  // The panel was the form's one component, so a count of zero shows it was freed and not just
  // hidden.
  EXPECT_EQ(main_->ComponentCount(), 0);
  AutoCloseBeepProc = saved;
}

// AskUser refuses to close and counts how often it was asked, so a shutdown that consulted the
// form would both fail and show up in the count.
struct CloseCounts {
  int asked = 0;
  int loggedOut = 0;
  void AskUser(TObject*, bool& CanClose) {
    ++asked;
    CanClose = false;
  }
  static void LoggedOut(void* self, TComEvent&) { ++static_cast<CloseCounts*>(self)->loggedOut; }
};

// Run with a main form whose own confirmation refuses: the shutdown ends
// the run anyway, and the user is logged out once although the form is
// asked to close again at idle time.
TEST_F(AppAutoClose, ShutdownEndsTheRunWithoutAskingAndLogsOutOnce) {
  CloseCounts counts;
  main_->SetOnCloseQuery(TCloseQueryEvent::Bind<&CloseCounts::AskUser>(&counts));
  TAuthConnection connection;
  UserLevelGuard level;
  TAuthorization authorization(&connection);
  connection.authorization = &authorization;
  InstallAppEventHandler(kEvUserLoggedOut, ProcToEventHandler(&counts, &CloseCounts::LoggedOut));

  // Run blocks, so the steps are queued first. The plain Close is asked and refused, which makes
  // asked 1; the forced shutdown must leave it at 1. The two idle turns let the later close
  // request arrive while the logout count stays 1.
  QTimer::singleShot(0, [&] {
    main_->Close();
    EXPECT_EQ(counts.asked, 1) << "the form's own confirmation refuses";
    ForceAppShutdown(&connection);
    Application()->Idle();
    Application()->Idle();
  });
  Application()->Run();
  EXPECT_EQ(counts.asked, 1);
  EXPECT_EQ(counts.loggedOut, 1);
  EXPECT_FALSE(main_->Visible());
  RemoveAppEventHandler(kEvUserLoggedOut, ProcToEventHandler(&counts, &CloseCounts::LoggedOut));
}

TEST_F(AppAutoClose, MinimizeIsRefusedWhileAModalDialogIsOpen) {
  InstallApplicationMinimizeHook();
  main_->Show();
  QWidget* window = main_->Widget();
  TForm dialog;
  // Starts as true, so the test fails if the queued step never runs. After the dialog the same
  // call does minimize, which shows that the hook refuses because of the dialog.
  bool minimizedDuringModal = true;
  QTimer::singleShot(0, [&] {
    window->showMinimized();
    minimizedDuringModal = window->isMinimized();
    dialog.SetModalResult(mrCancel);
  });
  dialog.ShowModal();
  EXPECT_FALSE(minimizedDuringModal);
  window->showMinimized();
  EXPECT_TRUE(window->isMinimized());
}

}  // namespace
