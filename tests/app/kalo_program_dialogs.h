// For driven runs of the program: the Qt dialogs of the visual layer (the
// file dialog, the input box) are not the program's forms, so the run's
// script finds and answers them itself, as a user would, after drawing
// them to a picture; and the demo database made by the program's own
// option in a fresh data folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <string>

#include "app/demo_database.h"
#include "app/workspace/kalo_config_dialog.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "tests/app/demo_program.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/shell/desktops.h"

namespace kalotest {

// The Qt dialog of class T the user has in front of them, or nullptr.
template <class T>
T* QtDialog() {
  return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Draws the dialog into Png, then types Path (1251) as the file's name and
// confirms.
inline void AnswerFileDialog(QFileDialog* Dialog, const std::string& Path, const std::string& Png) {
  Dialog->grab().save(QString::fromStdString(Png));
  Dialog->selectFile(QString::fromStdString(os::Cp1251ToUtf8(Path)));
  static_cast<QDialog*>(Dialog)->accept();  // the file dialog checks the name as its button would
}

// Runs Action from the event loop after the current step has returned, so
// that a modal dialog it opens is answered by a later step instead of
// entering this one again; what it raises is handled as the application
// handles an error of a click.
inline void Later(std::function<void()> Action) {
  QTimer::singleShot(0, [Action = std::move(Action)] {
    try {
      Action();
    } catch (...) {
      Application()->HandleException(nullptr);
    }
  });
}

// Types Login and Password into the login dialog and accepts.
inline void LogInAs(TCustomForm* Dialog, const char* Login, const char* Password) {
  As<TEdit>(FindComponentByName(Dialog, "Edit_Login", true))->SetText(Login);
  As<TEdit>(FindComponentByName(Dialog, "Edit_Password", true))->SetText(Password);
  Press(Dialog, "AcceptButton");
}

// For ProgramRun::ownsDialog: the administrator's login asks for the
// configuration fields the demo leaves empty; the user closes that dialog
// without filling them (true), other dialogs are left to the run.
inline bool ClosesTheConfiguration(TCustomForm* Form) {
  if (Form->Caption() != kKaloConfigCaption) return false;
  Form->SetModalResult(mrCancel);
  return true;
}

// The first step of a script: Login logs in at the login dialog.
inline std::function<bool()> LogInStep(const char* Login, const char* Password) {
  return [Login, Password] {
    TCustomForm* dialog = LoginDialog();
    if (dialog == nullptr) return false;
    LogInAs(dialog, Login, Password);
    return true;
  };
}

// A browser of Table on some desktop with its records read, or nullptr.
inline TTableBrowser* BrowserOf(const std::string& Table) {
  TDesktopsContainer* container = GetDesktopsContainer();
  for (int i = 0; i < container->GetDesktopCount(); ++i)
    for (TCustomForm* window : container->GetDesktops(i)->GetWindows()) {
      auto* form = As<TTableBrowserForm>(window);
      if (form != nullptr && form->Browser()->TableName() == Table &&
          form->Browser()->GetDataSet() != nullptr && form->Browser()->GetDataSet()->Active())
        return form->Browser();
    }
  return nullptr;
}

// A fresh user data folder for the program's runs.
class ProgramInFreshFolder : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_DATA_HOME", home_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }
  // "--demo-database": the demo made, its description file's path.
  std::string MakeDemo() { return MakeDemoByTheProgram(); }
  std::string DemoFolder() const { return home_.path() + "/kalo/demo"; }

  TempDir home_;
};

}  // namespace kalotest
