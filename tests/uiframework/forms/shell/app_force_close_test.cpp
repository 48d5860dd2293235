// Throwing the user out: open dialogs (a dialog opened from a dialog too)
// end as cancelled, the desktops close, the user is logged out once, the
// caller's routine runs, the log gets its line and the user the message.
#include "uiframework/forms/shell/app_force_close.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "platform/widgets/forms.h"
#include "tests/support/auth_test_connection.h"
#include "tests/support/denying_authorization.h"
#include "tests/support/visual_idle.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/idle_controllers.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/shell/app_shutdown.h"
#include "uiframework/shell/authorization.h"

namespace {

// Stands in for the message box, the log and the logout listener. The members are static because
// the hooks are plain functions without a context; Box answers OK at once, so no window blocks the
// test.
struct Seen {
  static inline std::vector<std::string> boxes, logLines;
  static inline int logOuts = 0, callbacks = 0;
  static int Box(const std::string& text, int, int) {
    boxes.push_back(text);
    return kMbResultOk;
  }
  static void Log(const std::string& text) { logLines.push_back(text); }
  static void LoggedOut(void*, TComEvent&) { ++logOuts; }
  static void Callback() { ++callbacks; }
};

class AppForceClose : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartWidgets();
    InstallVisualIdleLayer();
  }
  static void TearDownTestSuite() { RemoveVisualIdleLayer(); }
  void SetUp() override {
    // Static members outlive a test, so they are emptied before the hooks go in.
    Seen::boxes.clear();
    Seen::logLines.clear();
    Seen::logOuts = Seen::callbacks = 0;
    savedBox_ = MessageBoxWindowProc;
    MessageBoxWindowProc = &Seen::Box;
    savedLog_ = SetLogoutMessageProc(&Seen::Log);
    InstallAppEventHandler(kEvUserLoggedOut, ProcToEventHandler(&Seen::LoggedOut));
    main_ = MakeOwned<TForm>();
    pages_ = new TSPageControl(main_.get());
    pages_->SetParent(main_.get());
    container_ = MakeOwned<TMultiTabbedDesktopsContainer>(pages_);
    // The code under test finds the desktops by sending this event, and hnd_Container answers it
    // with container_. Two desktops are opened so that closing just one would be noticed.
    InstallAppEventHandler(kEvGetDesktopsContainer, Answer());
    container_->NewDesktop();
    container_->NewDesktop();
    connection_.authorization = &authorization_;
  }
  // The handler goes before the container it hands out, and the container before the form that
  // holds its page control. The saved procedures come back last.
  void TearDown() override {
    RemoveAppEventHandler(kEvGetDesktopsContainer, Answer());
    container_.reset();
    main_.reset();
    RemoveAppEventHandler(kEvUserLoggedOut, ProcToEventHandler(&Seen::LoggedOut));
    SetLogoutMessageProc(savedLog_);
    MessageBoxWindowProc = savedBox_;
  }
  // Builds an equal handler on each call, so the same expression serves to install and to remove
  // it.
  TComEventHandler Answer() { return TComEventHandler::Bind<&AppForceClose::hnd_Container>(this); }
  void hnd_Container(TComEvent& e) {
    *static_cast<TDesktopsContainer**>(e.Data) = container_.get();
    e.Handled = true;
  }
  // Runs Start from inside a dialog that another dialog opened, and gives
  // the two dialogs' results once both ended.
  static std::vector<TModalResult> InsideTwoDialogs(const std::function<void()>& Start) {
    // The first timer fires in the outer dialog's loop. It queues Start and then blocks in the
    // inner ShowModal, so Start runs in the inner loop with both dialogs open. Neither dialog is
    // closed here: both calls return only if Start ends them.
    TForm outer, inner;
    TModalResult innerResult = mrNone;
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(0, Start);
      innerResult = inner.ShowModal();
    });
    TModalResult outerResult = outer.ShowModal();
    // Part of the work waits for idle time after the dialogs have ended; a few turns let it finish
    // before the results are compared.
    for (int i = 0; i < 4; ++i) Application()->Idle();
    return {outerResult, innerResult};
  }

  TMessageBoxWindowProc savedBox_ = nullptr;
  TLogoutMessageProc savedLog_ = nullptr;
  Owned<TForm> main_;
  TSPageControl* pages_ = nullptr;
  Owned<TMultiTabbedDesktopsContainer> container_;
  TAuthConnection connection_;
  UserLevelGuard level_;
  // Declared after connection_, whose address it takes; SetUp then links the connection back to
  // it.
  TAuthorization authorization_{&connection_};
};

TEST_F(AppForceClose, ForcedLogOutEndsDialogsClosesDesktopsLogsOutOnceAndTells) {
  // Start is queued and runs while this call blocks, so by its return the dialogs, the desktops,
  // the logout and the message are all done. The false argument is what lets the message box
  // appear.
  const std::vector<TModalResult> results = InsideTwoDialogs([&] {
    AppForceLogOut(&connection_, "Работа прервана администратором.", false,
                   LogOutProcToLogOutMethod(&Seen::Callback));
  });
  EXPECT_EQ(results, (std::vector<TModalResult>{mrCancel, mrCancel}));
  EXPECT_EQ(container_->GetDesktopCount(), 0);
  EXPECT_EQ(Seen::logOuts, 1);
  EXPECT_EQ(Seen::callbacks, 1);
  EXPECT_EQ(Seen::logLines, std::vector<std::string>{"Работа прервана администратором."});
  EXPECT_EQ(Seen::boxes, std::vector<std::string>{"Работа прервана администратором."});
}

TEST_F(AppForceClose, SilentLogOutAndClosingWindowsAlone) {
  // With true the text goes to the log but not to a box. No dialog is open here, so the idle turns
  // alone carry the work through.
  AppForceLogOut(&connection_, "Тихо.", true, {});
  for (int i = 0; i < 4; ++i) Application()->Idle();
  EXPECT_EQ(Seen::logOuts, 1);
  EXPECT_TRUE(Seen::boxes.empty());
  EXPECT_EQ(Seen::logLines, std::vector<std::string>{"Тихо."});

  // Gives the second half a desktop to close, whatever the logout left. The logout count must stay
  // at the 1 from above.
  container_->NewDesktop();
  const std::vector<TModalResult> results =
      InsideTwoDialogs([] { AppForceCloseWindows("Окна закрыты."); });
  EXPECT_EQ(results, (std::vector<TModalResult>{mrCancel, mrCancel}));
  EXPECT_EQ(container_->GetDesktopCount(), 0);
  EXPECT_EQ(Seen::logOuts, 1) << "closing windows logs nobody out";
  EXPECT_EQ(Seen::boxes, std::vector<std::string>{"Окна закрыты."});
  // A null routine becomes an empty method that tests as false, so callers can tell that there is
  // nothing to run.
  EXPECT_FALSE(LogOutProcToLogOutMethod(nullptr));
}

}  // namespace
