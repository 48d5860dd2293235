// The demo's report files at work in the program started through its own
// entry: the tool bar's lists of registrations and Form 5 run over the
// demo's rows into their RTF templates, and Form 5 of one citizen runs over
// a dataset of that registration as the citizen's card runs it; each result, opened as the desktop
// would open it, is converted to PDF by the office suite and read back by pdftotext. A report the
// demo lacks names its missing files. The foreign guest's notices of arrival and departure print
// from the guest's card and, for every guest, from the tool bar, into workbooks that the office
// suite reads back.
#include "app/demo_reports.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cards/reg_rf_commands.h"
#include "app/exchange/unanswered_desktop.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/main_form.h"
#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/report_on_button.h"
#include "kalo_test_paths.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/sane_config.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/preview/preview_doc_form.h"
#include "uiframework/forms/preview/preview_window.h"
#include "uiframework/forms/reports/select_printer.h"
#include "uiframework/forms/row_command_forms.h"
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

// The period a report asks for: the dialog "Период" of its parameters,
// drawn into Png (once) and answered with the days From to To from today
// (a month either side unless told). Counts the dialogs answered.
int periodsAsked = 0;
bool AnswersThePeriod(TCustomForm* Form, const std::string& Png, int From = -31, int To = 31) {
  if (Form->Caption() != "Период") return false;
  // The record under the dialog's fields, from the field of the first.
  TDataSet* params = nullptr;
  std::function<void(TComponent*)> find = [&](TComponent* Owner) {
    for (int i = 0; i < Owner->ComponentCount() && params == nullptr; ++i) {
      auto* frame = As<TDBEditFrame>(Owner->Components(i));
      if (frame != nullptr && frame->DataSource() != nullptr)
        params = frame->DataSource()->DataSet();
      else
        find(Owner->Components(i));
    }
  };
  find(Form);
  if (params == nullptr) return false;
  if (periodsAsked++ == 0) {
    Form->Widget()->grab().save(QString::fromStdString(Png));
    // Every date has its field beside its caption.
    for (QDateEdit* edit : Form->Widget()->findChildren<QDateEdit*>())
      EXPECT_GE(edit->width(), 60) << "a date field without room";
  }
  if (params->State() == dsBrowse) params->Edit();
  params->FieldByName("ДатаС")->SetAsDateTime(std::floor(Now()) + From);
  params->FieldByName("ДатаПо")->SetAsDateTime(std::floor(Now()) + To);
  Form->SetModalResult(mrOk);
  return true;
}

// The results the program opens are recorded in `opened` instead.
void RecordTheOpenedResults() {
  opened.clear();
  ShellVerbProc = [](const std::string&, const std::string& Path) {
    opened.push_back(Path);
    return 0;
  };
}

// The run's own answers: the administrator's configuration closed, the
// period given as AnswersThePeriod gives it (its picture in Pictures).
void AnswersTheConfigurationAndThePeriod(ProgramRun& Run, const TempDir& Pictures, int From = -31,
                                         int To = 31) {
  periodsAsked = 0;
  Run.ownsDialog = [&Pictures, From, To](TCustomForm* Form) {
    return kalotest::ClosesTheConfiguration(Form) ||
           AnswersThePeriod(Form, Pictures / "period_dialog.png", From, To);
  };
}

// Logged in with the login's tasks done: their last window is the desktop of
// waiting registrations, and nothing modal is left.
bool AtTheDesk(const ProgramRun& Run) {
  return Run.logIns > 0 && Screen()->ModalLevel() == 0 && MainForm()->ToolBar()->Visible() &&
         HasDesktop(kUnansweredDesktopFile);
}

TEST_F(DemoReports, TheToolBarsReportsAndTheCitizensFormFiveRunOnTheDemo) {
  const std::string kst = MakeDemo();
  // The configuration the administrator's login offers lists the scanners:
  // none here.
  SaneConfig noScanners{0};
  for (const std::string& name : DemoReportFiles())
    EXPECT_TRUE(std::filesystem::exists(DemoFolder() + "/WRW/" + name)) << name;
  RecordTheOpenedResults();
  ProgramRun run;
  TempDir pictures;
  AnswersTheConfigurationAndThePeriod(run, pictures);
  const char* const toolBarReports[] = {"Print_Registry", "Print_RegRF", "Print_RegRF_Form5"};
  bool enabled[3] = {};
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      // At the desk, the three reports of the tool bar, one after the
      // other, from the event loop as a click would run them.
      [&] {
        if (!AtTheDesk(run)) return false;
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
        // A report whose files the demo lacks (the warnings' count) names
        // them and runs nothing.
        Later([] { MainForm()->ToolBar()->LabelOf("Label_WarningCount")->Click(); });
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
  // The two period lists ask for their period.
  EXPECT_EQ(periodsAsked, 2) << ::testing::PrintToString(run.dialogs);
  const std::string missing = Format(_SReportFilesMissing, "K_NARUSH.RWF, K_NARUSH.rtf");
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

// The list of foreign guests for a period holds the registrations of those
// days only: on a clock at least ten days into its year the demo's three are dated four,
// three and two days back (rooms 204, 311 and 105), and the period of the
// last two leaves the first out.
// Now, or ten days into the year when fewer have passed: the demo dates its
// registrations up to four days back but never before 1 January, so only
// then do they fall on days of their own.
static int64_t AtLeastTenDaysIntoTheYear() {
  const int64_t now = os::SystemWallClock()->NowNs();
  const auto seconds = static_cast<time_t>(now / 1'000'000'000);
  tm utc{};
  gmtime_r(&seconds, &utc);
  return utc.tm_yday >= 10 ? now : now + int64_t{10 - utc.tm_yday} * 86'400 * 1'000'000'000;
}

TEST_F(DemoReports, ThePeriodListHoldsTheRegistrationsOfItsDaysOnly) {
  os::ManualWallClock clock(AtLeastTenDaysIntoTheYear());
  os::ScopedWallClock scoped(&clock);
  const std::string kst = MakeDemo();
  SaneConfig noScanners{0};
  RecordTheOpenedResults();
  ProgramRun run;
  TempDir pictures;
  AnswersTheConfigurationAndThePeriod(run, pictures, -3, -2);
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      [&] {
        if (!AtTheDesk(run)) return false;
        Later([] { MainForm()->ToolBar()->ActionOf("Print_Registry")->Execute(); });
        return true;
      },
      [&] {
        if (opened.empty() || Screen()->ModalLevel() > 0) return false;
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  ShellVerbProc = nullptr;
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(periodsAsked, 1);
  ASSERT_EQ(opened.size(), 1u);
  TempDir out;
  const std::string text = ResultText(opened[0], out);
  EXPECT_NE(text.find("311"), std::string::npos) << os::Cp1251ToUtf8(text);
  EXPECT_NE(text.find("105"), std::string::npos) << os::Cp1251ToUtf8(text);
  EXPECT_EQ(text.find("204"), std::string::npos) << os::Cp1251ToUtf8(text);
}

// The cells of a workbook's first sheet as the office suite writes them out
// as text: one line a row, cells separated by TAB.
std::string WorkbookText(const std::string& Workbook, const TempDir& Out) {
  const std::string csv = testsupport::ConvertWithOffice(
      Workbook, "csv:Text - txt - csv (StarCalc):9,34,76", Out.path());
  std::ifstream in(csv, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return os::Utf8ToCp1251(text.str());
}

// A workbook is shown in the program's own preview, captioned with its file:
// those shown so far join the results.
void NotePreviews() {
  for (int i = 0; i < Screen()->FormCount(); ++i) {
    auto* preview = As<TPreviewWindow>(Screen()->Forms(i));
    if (preview != nullptr &&
        std::find(opened.begin(), opened.end(), preview->Caption()) == opened.end())
      opened.push_back(preview->Caption());
  }
}

// The preview of File, if shown.
TPreviewWindow* PreviewOf(const std::string& File) {
  for (int i = 0; i < Screen()->FormCount(); ++i) {
    auto* preview = As<TPreviewWindow>(Screen()->Forms(i));
    if (preview != nullptr && preview->Caption() == File) return preview;
  }
  return nullptr;
}

// The modal record card in front, if any.
tCommonViewEditForm* CardInFront() {
  TCustomForm* form = Screen()->FocusedForm();
  return form != nullptr && form->Modal() ? As<tCommonViewEditForm>(form) : nullptr;
}

void ClickLater(tCommonViewEditForm* Card, const char* Button) {
  Later([Card, Button] { As<TControl>(FindComponentByName(Card, Button, true))->Click(); });
}

size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST_F(DemoReports, TheForeignGuestsNoticesPrintFromTheCardAndTheToolBar) {
  const std::string kst = MakeDemo();
  SaneConfig noScanners{0};
  RecordTheOpenedResults();
  ProgramRun run;
  run.ownsDialog = [](TCustomForm* Form) {
    return kalotest::ClosesTheConfiguration(Form) || As<tCommonViewEditForm>(Form) != nullptr;
  };
  bool cardClosedByThePrint = false;
  TDateTime printed = 0;
  bool printNoted = false;
  TempDir out;
  const std::string pdf = out / "Уведомление Шмидт.pdf";
  // No printer installed.
  PrinterNamesProc = [] { return std::vector<std::string>{}; };
  const TDateTime before = Now();
  run.steps = {
      // The clerk, who may change registrations (a print notes its moment
      // in the registration).
      kalotest::LogInStep(kDefaultDemoClerkLogin, kDefaultDemoClerkPassword),
      // At the desk, Anna Schmidt's registration (2) in its card.
      [&] {
        if (!AtTheDesk(run)) return false;
        Later([] {
          Owned<TDataSet> rows(SelectByReqStr(MainForm()->DBC(), "REGISTRY",
                                              GetSelectStr("КодРегистр", slEqual, 2)));
          PerformRowCommand(rows.get(), ROW_MODIFY);
        });
        return true;
      },
      // The departure notice (the card stays), then the arrival notice,
      // which closes the card.
      [&] {
        tCommonViewEditForm* card = CardInFront();
        if (card == nullptr) return false;
        ClickLater(card, "Button_PrintUnregNotification");
        return true;
      },
      [&] {
        NotePreviews();
        tCommonViewEditForm* card = CardInFront();
        if (opened.size() < 1 || card == nullptr) return false;
        ClickLater(card, "Button_PrintUVEDOML");
        return true;
      },
      // The arrival notice printed from its preview: with no printer
      // installed, into the PDF file the clerk names.
      [&] {
        NotePreviews();
        if (opened.size() < 2 || Screen()->ModalLevel() > 0) return false;
        cardClosedByThePrint = CardInFront() == nullptr;
        TPreviewWindow* preview = PreviewOf(opened[1]);
        if (preview == nullptr) return false;
        Later([preview] { preview->Frame->BtPrint->Click(); });
        return true;
      },
      [&] {
        QFileDialog* dialog = kalotest::QtDialog<QFileDialog>();
        if (dialog == nullptr) return false;
        kalotest::AnswerFileDialog(dialog, pdf, out / "file_dialog.png");
        return true;
      },
      // Both notices of every guest from the tool bar.
      [&] {
        if (!std::filesystem::exists(os::Cp1251ToUtf8(pdf)) || Screen()->ModalLevel() > 0)
          return false;
        Later([] {
          MainForm()->ToolBar()->ActionOf("Print_Registry_Notification")->Execute();
          MainForm()->ToolBar()->ActionOf("Print_Registry_UnregNotification")->Execute();
        });
        return true;
      },
      [&] {
        NotePreviews();
        if (opened.size() < 4 || Screen()->ModalLevel() > 0) return false;
        Owned<TDataSet> rows(
            SelectByReqStr(MainForm()->DBC(), "REGISTRY", GetSelectStr("КодРегистр", slEqual, 2)));
        TField* date = rows->FieldByName("ДатаПечати");
        printNoted = !date->IsNull();
        printed = date->AsDateTime() + rows->FieldByName("ВремяПечат")->AsDateTime();
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  const TDateTime after = Now();
  ShellVerbProc = nullptr;
  PrinterNamesProc = nullptr;
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  for (const std::string& box : run.boxes)
    EXPECT_EQ(box.find("не найден"), std::string::npos) << box;
  ASSERT_EQ(opened.size(), 4u) << "boxes: " << (run.boxes.empty() ? "" : run.boxes.back());
  EXPECT_TRUE(cardClosedByThePrint);
  EXPECT_TRUE(printNoted);
  EXPECT_GE(printed, before - 1.0 / 86400);
  EXPECT_LE(printed, after + 1.0 / 86400);

  struct Shown {
    const char* title;
    std::vector<const char*> texts;
    size_t guests;  // notices (one a guest) in the workbook
  } expected[] = {
      {"УВЕДОМЛЕНИЕ ОБ УБЫТИИ", {"Шмидт", "SCHMIDT", "ANNA", "Германия", "C01X00T47"}, 1},
      {"УВЕДОМЛЕНИЕ О ПРИБЫТИИ", {"Шмидт", "Анна", "Германия", "C01X00T47", "311"}, 1},
      {"УВЕДОМЛЕНИЕ О ПРИБЫТИИ", {"Ли", "Шмидт", "Каримов", "Узбекистан", "FA", "105"}, 3},
      {"УВЕДОМЛЕНИЕ ОБ УБЫТИИ", {"Ли", "Шмидт", "Каримов", "Китай", "12345678"}, 3},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(os::UpperCase1251(std::filesystem::path(opened[i]).extension().string()), ".XLS")
        << opened[i];
    const std::string text = WorkbookText(opened[i], out);
    EXPECT_NE(text.find(expected[i].title), std::string::npos) << os::Cp1251ToUtf8(text);
    for (const char* shown : expected[i].texts)
      EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << os::Cp1251ToUtf8(text);
    // Every marker of the template was filled.
    EXPECT_EQ(text.find('#'), std::string::npos) << os::Cp1251ToUtf8(text);
    EXPECT_EQ(Count(text, "Фамилия (лат.)"), expected[i].guests) << os::Cp1251ToUtf8(text);
  }
  // The tool bar's notices, one a page.
  const std::string all = testsupport::ConvertWithOffice(opened[2], "pdf", out.path());
  const std::string info = testsupport::ProgramOutput({"pdfinfo", all});
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 3) << info;
  // The printed notice of the card: one page, the workbook's page as the
  // office suite lays it out, drawn as a picture (no text to extract), so
  // its ink is checked; its text was read from the workbook above.
  ASSERT_TRUE(std::filesystem::exists(os::Cp1251ToUtf8(pdf)));
  const std::string printedInfo = testsupport::ProgramOutput({"pdfinfo", pdf});
  const size_t printedPages = printedInfo.find("Pages:");
  ASSERT_NE(printedPages, std::string::npos) << printedInfo;
  EXPECT_EQ(std::stoi(printedInfo.substr(printedPages + 6)), 1) << printedInfo;
  // The pictures stay where KALO_PICTURES_DIR names, for a look.
  const char* keep = std::getenv("KALO_PICTURES_DIR");
  const std::string pictures = keep != nullptr ? keep : out.path();
  testsupport::ProgramOutput(
      {"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", pdf, pictures + "/notice_page"});
  const QImage page(QString::fromStdString(pictures + "/notice_page-1.png"));
  ASSERT_FALSE(page.isNull());
  int inked = 0;
  for (int y = 0; y < page.height(); y += 2)
    for (int x = 0; x < page.width(); x += 2)
      if (qGray(page.pixel(x, y)) < 128) ++inked;
  EXPECT_GT(inked, 200);
  EXPECT_FALSE(QImage(QString::fromStdString(out / "file_dialog.png")).isNull());
}

// The workbook templates the program carries are their sources in
// resources/demo/workbooks/ as the office suite writes them: a source
// changed without making its workbook anew is caught here.
TEST(DemoWorkbooks, TheBuiltInTemplatesHoldTheirSourcesCells) {
  TempDir out;
  const std::pair<const char*, const char*> pairs[] = {
      {"Notification.fods", "Notification.XLS"}, {"Notif_unreg_ig.fods", "Notif_unreg_ig.xls"}};
  for (const auto& [source, shipped] : pairs) {
    std::string bytes;
    ASSERT_TRUE(FindAnyModuleResource(kDemoReportResourceType, shipped, &bytes)) << shipped;
    testsupport::WriteFile(out / shipped, bytes);
    const std::string made = testsupport::ConvertWithOffice(
        std::string(KALO_RESOURCES_DIR) + "/demo/workbooks/" + source, "xls", out.path());
    const std::string cells = testsupport::WorkbookCells(out / shipped);
    EXPECT_NE(cells.find("#FAM#"), std::string::npos) << cells;
    EXPECT_EQ(cells, testsupport::WorkbookCells(made)) << shipped;
  }
}

}  // namespace
