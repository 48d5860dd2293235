// The demo's report files at work in the program started through its own
// entry: the tool bar's lists of registrations and Form 5 run over the
// demo's rows into their RTF templates, and Form 5 of one citizen runs over
// a dataset of that registration as the citizen's card runs it; each result, opened as the desktop
// would open it, is converted to PDF by the office suite and read back by pdftotext. A report the
// demo lacks names its missing files.
#include "app/demo_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cards/reg_rf_commands.h"
#include "app/exchange/unanswered_desktop.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/main_form.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/report_on_button.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/office_files.h"
#include "tests/support/sane_config.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/reports/report_by_template.h"

namespace {

using kalotest::BrowserOf;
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

// A desktop loaded from the file of that name.
bool HasDesktop(const std::string& File) {
  TDesktopsContainer* container = GetDesktopsContainer();
  for (int i = 0; i < container->GetDesktopCount(); ++i)
    if (ExtractFileName(container->GetDesktops(i)->FileName()) == File) return true;
  return false;
}

TEST_F(DemoReports, TheToolBarsReportsAndTheCitizensFormFiveRunOnTheDemo) {
  const std::string kst = MakeDemo();
  // The configuration the administrator's login offers lists the scanners:
  // none here.
  SaneConfig noScanners{0};
  for (const std::string& name : DemoReportFiles())
    EXPECT_TRUE(std::filesystem::exists(DemoFolder() + "/WRW/" + name)) << name;
  opened.clear();
  ShellVerbProc = [](const std::string&, const std::string& Path) {
    opened.push_back(Path);
    return 0;
  };
  ProgramRun run;
  run.ownsDialog = &kalotest::ClosesTheConfiguration;
  const char* const toolBarReports[] = {"Print_Registry", "Print_RegRF", "Print_RegRF_Form5"};
  bool enabled[3] = {};
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      // Once the login's tasks are done (their last window is the desktop
      // of waiting registrations), the three reports of the tool bar, one
      // after the other, from the event loop as a click would run them.
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0 || !MainForm()->ToolBar()->Visible() ||
            !HasDesktop(kUnansweredDesktopFile))
          return false;
        Later([&, DemoFolder = DemoFolder()] {
          for (int i = 0; i < 3; ++i) {
            TAction* action = MainForm()->ToolBar()->ActionOf(toolBarReports[i]);
            enabled[i] = action->Enabled();
            action->Execute();
          }
          // Form 5 of one citizen, as the registration card runs it: over a
          // dataset of the card's record.
          TCustomConnection* connection = MainForm()->DBC();
          Owned<TDataSet> list(As<TMeridDB_Connection>(connection)->OpenDataSet("REG_RF", true));
          list->First();
          Owned<TDataSet> record(OpenEmptyTable(connection, "REG_RF"));
          SyncByRecId(record.get(), GetDataSetRecId(list.get()));
          ExecuteRWFReportByTemplate(connection, nullptr, record.get(),
                                     DemoFolder + "/WRW/" + kForm5Report, kForm5Template);
        });
        // A report whose files the demo lacks names them and runs nothing.
        Later([] { MainForm()->ToolBar()->ActionOf("Print_Registry_Notification")->Execute(); });
        return true;
      },
      [&] {
        if (opened.size() < 4 || Screen()->ModalLevel() > 0) return false;
        MainForm()->Close();
        return true;
      },
  };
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
