// The About box's content and size, the box at start waiting for the login
// and opening once, and the quiet help viewer.
#include "uiframework/forms/shell/about_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/identity.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/shell/help_viewer_dummy.h"
#include "uiframework/shell/program_params.h"

namespace {

// Gives each test a parameter file of its own in a temporary directory, so the program's real
// settings are neither read nor changed. TearDown points the parameters elsewhere before dir_ is
// destroyed.
class AboutBoxTest : public WidgetsTest {
 protected:
  void SetUp() override { SetProgramParamsFile(dir_ / "kalo.ini"); }
  void TearDown() override { SetProgramParamsFile(""); }
  TempDir dir_;
};

TEST_F(AboutBoxTest, ShowsTheProgramAndTheContactsSetting) {
  // Stored before the form is made, because the memo is expected to hold the text without any
  // further call.
  SetParamString(kAboutContactsParam, "ул. Приморская, 1");
  TAboutForm form;
  const TFileVersionInfo info = ProjectVersionInfo();
  auto label = [&](const char* name) { return Find<TLabel>(form.Frame(), name)->Caption(); };
  EXPECT_EQ(label("ProjectName"), info.FileDescription);
  EXPECT_EQ(label("VersionInfo"), Format("Версия %s%s от %s", info.FileVersion.c_str(),
                                         info.VersionSuffix.c_str(), info.BuildDate.c_str()));
  // Text ends each line with a carriage return and a line feed, so a one-line setting comes back
  // longer by those two characters.
  EXPECT_EQ(Find<TMemo>(form.Frame(), "Contacts")->Lines()->Text(), "ул. Приморская, 1\r\n");
  EXPECT_EQ(form.Caption(), "О программе");
  EXPECT_GE(form.Frame()->Width(), 410);
  EXPECT_GE(form.ClientHeight(), form.Frame()->Height() + 47);
  auto* ok = Find<TButton>(&form, "Ok");
  EXPECT_EQ(ok->Caption(), "Продолжить");
  form.Show();
  // A button can report the focus only in an active window, and Show alone may not activate it.
  QApplication::setActiveWindow(form.Widget());
  EXPECT_TRUE(ok->Focused());
  QImage shot = form.Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(dir_ / "about.png")));
}

struct AboutLog {
  bool loggedIn = false;
  int shown = 0;
  void May(TComEvent& e) { *static_cast<bool*>(e.Data) = loggedIn; }
  void Shown(TComEvent& e) {
    ++shown;
    e.Handled = true;  // no modal box in the test
  }
};

TEST_F(AboutBoxTest, AtStartItWaitsForTheLoginAndOpensOnce) {
  AboutLog log;
  auto may = TComEventHandler::Bind<&AboutLog::May>(&log);
  auto shown = TComEventHandler::Bind<&AboutLog::Shown>(&log);
  InstallAppEventHandler(kEvMayShowAbout, may);
  InstallAppEventHandler(kEvExecuteAbout, shown);
  EXPECT_TRUE(NeedShowAboutOnStart());
  InstallShowAboutOnStart(true);
  SendEvent(GetAppEventList(), kEvAppRunning, nullptr);
  auto idle = [] {
    // Three turns, so a box that wrongly opened on a later turn or a second time would be counted
    // too.
    for (int i = 0; i < 3; ++i) Application()->IdleManager()->Perform();
  };
  idle();
  EXPECT_EQ(log.shown, 0);
  log.loggedIn = true;
  // The login alone isn't enough: a disabled box stays closed, and the request survives until it
  // is enabled again.
  EnableAboutBox(false);  // while the database opens
  idle();
  EXPECT_EQ(log.shown, 0);
  EnableAboutBox(true);
  idle();
  EXPECT_EQ(log.shown, 1);
  idle();
  EXPECT_EQ(log.shown, 1);
  InstallShowAboutOnStart(false);
  // Both handlers are bound to the local log and must be gone before it is.
  RemoveAppEventHandler(kEvMayShowAbout, may);
  RemoveAppEventHandler(kEvExecuteAbout, shown);
}

TEST(HelpViewerDummy, SwallowsOnlyHelpErrors) {
  int shown = 0;
  auto send = [&](const Exception& e) {
    // The counter is the default action of the event, run when no handler has dealt with the
    // exception. With the dummy installed the help error stops before it and the other error
    // reaches it; once the dummy is removed the help error gets there too, which makes 2.
    TEvent_App_Exception data{nullptr, &e};
    SendEventEx(GetAppEventList(), kEvAppException, &data,
                ProcToEventHandler(&shown, [](void* n, TComEvent&) { ++*static_cast<int*>(n); }));
  };
  InstallHelpViewerDummy(true);
  send(EHelpSystemException("Нет средства просмотра справки"));
  EXPECT_EQ(shown, 0);
  send(EError("другая"));
  EXPECT_EQ(shown, 1);
  InstallHelpViewerDummy(false);
  send(EHelpSystemException("Нет средства просмотра справки"));
  EXPECT_EQ(shown, 2);
}

}  // namespace
