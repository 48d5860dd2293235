// The demo's report files at work in the program started through its own
// entry: the tool bar's lists of registrations and Form 5 run over the
// demo's rows into their RTF templates, and a citizen's registration card
// prints Form 5 of its record; each result, opened as the desktop would
// open it, is converted to PDF by the office suite and read back by
// pdftotext. A report the demo lacks names its missing files.
#include "app/demo_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/main_form.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/report_on_button.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/shell/desktops.h"

namespace {

using kalotest::Later;
using kalotest::LogInAs;
using kalotest::LoginDialog;
using kalotest::MainForm;
using kalotest::ProgramRun;

using DemoReports = kalotest::ProgramInFreshFolder;

// The results the program opened, in order.
std::vector<std::string> opened;

// The text of a result as an independent reader finds it in its PDF.
std::string ResultText(const std::string& Result, const TempDir& Out) {
  const std::string pdf = testsupport::ConvertWithOffice(Result, "pdf", Out.path());
  return os::Utf8ToCp1251(testsupport::ProgramOutput({"pdftotext", pdf, "-"}));
}

TTableBrowser* BrowserOf(const std::string& Table) {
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

TEST_F(DemoReports, TheToolBarsReportsAndTheCitizensFormFiveRunOnTheDemo) {
  const std::string kst = MakeDemo();
  for (const std::string& name : DemoReportFiles())
    EXPECT_TRUE(std::filesystem::exists(DemoFolder() + "/WRW/" + name)) << name;
  opened.clear();
  ShellVerbProc = [](const std::string&, const std::string& Path) {
    opened.push_back(Path);
    return 0;
  };
  ProgramRun run;
  run.ownsDialog = [](TCustomForm* Form) {
    return dynamic_cast<tCommonViewEditForm*>(Form) != nullptr;
  };
  const char* const toolBarReports[] = {"Print_Registry", "Print_RegRF", "Print_RegRF_Form5"};
  bool enabled[3] = {};
  run.steps = {
      [&] {
        TCustomForm* dialog = LoginDialog();
        if (dialog == nullptr) return false;
        LogInAs(dialog, kDefaultDemoLogin, kDefaultDemoPassword);
        return true;
      },
      // The three reports of the tool bar, one after the other.
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0 || !MainForm()->ToolBar()->Visible())
          return false;
        for (int i = 0; i < 3; ++i) {
          TAction* action = MainForm()->ToolBar()->ActionOf(toolBarReports[i]);
          enabled[i] = action->Enabled();
          action->Execute();
        }
        // A report whose files the demo lacks names them and runs nothing.
        MainForm()->ToolBar()->ActionOf("Print_Registry_Notification")->Execute();
        // The citizens' registrations, for the card.
        MainForm()->ToolBar()->LabelOf("Label_RegRF_ShowAll")->Click();
        return true;
      },
      [&] {
        TTableBrowser* browser = BrowserOf("REG_RF");
        if (browser == nullptr || Screen()->ModalLevel() > 0) return false;
        Later([browser] { browser->Action(tbcRecordChange)->Execute(); });
        return true;
      },
      // The card of the first registration: its Form 5.
      [&] {
        auto* card = dynamic_cast<tCommonViewEditForm*>(Screen()->FocusedForm());
        if (Screen()->ModalLevel() == 0 || card == nullptr) return false;
        auto* button = As<TButton>(FindComponentByName(card, "Button_Form5", true));
        EXPECT_TRUE(button->Enabled());
        Later([button] { button->Click(); });
        return true;
      },
      [&] {
        if (opened.size() < 4 || Screen()->ModalLevel() > 0) return false;
        MainForm()->Close();
        return true;
      },
  };
  kalotest::EachStepWithin(run);
  EXPECT_EQ(run.Start({kst}), 0);
  ShellVerbProc = nullptr;
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(enabled[i]) << toolBarReports[i];
  const std::string missing =
      Format(_SReportFilesMissing, "Notification_Dates.RWF, Notification.XLS");
  EXPECT_NE(std::find(run.boxes.begin(), run.boxes.end(), missing), run.boxes.end());
  ASSERT_EQ(opened.size(), 4u) << "boxes: " << (run.boxes.empty() ? "" : run.boxes.back());
  TempDir out;
  struct Shown {
    const char* title;
    std::vector<const char*> texts;
  } expected[] = {
      {"Список иностранных граждан", {"Шмидт", "SCHMIDT", "Каримов", "311"}},
      {"Список граждан Российской Федерации", {"Иванов", "Смирнова", "207"}},
      {"Форма № 5. Сводка", {"Иванов", "Смирнова"}},
      {"Форма № 5. Свидетельство", {"Иванов", "Пётр", "Сергеевич", "207"}},
  };
  for (size_t i = 0; i < 4; ++i) {
    const std::string text = ResultText(opened[i], out);
    for (const char* shown : {expected[i].title})
      EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << os::Cp1251ToUtf8(text);
    for (const char* shown : expected[i].texts)
      EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << os::Cp1251ToUtf8(text);
  }
  testsupport::ProgramOutput({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1",
                              testsupport::ConvertWithOffice(opened[3], "pdf", out.path()),
                              out / "form5_page"});
  EXPECT_TRUE(std::filesystem::exists(out / "form5_page-1.png"));
}

}  // namespace
