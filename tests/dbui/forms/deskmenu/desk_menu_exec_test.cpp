/*
 * Chooses desk-menu items and checks what each kind does: opening a desktop, checking or applying
 * a request, running a report into a template, previewing a designer's report. Tests write the
 * files into the database folder, add the items and pass their record positions to
 * EvalDeskMenuChoice, with a browser or with null for a main menu. The session number, the Shift
 * test and the template runner are globals that the fixture resets after each test. Previews are
 * modal, so their answer has to be queued with AnswerPreview before the choice is made.
 */
#include "dbui/forms/deskmenu/desk_menu_exec.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/reportsupp/inheritable_report.h"
#include "dbui/reportsupp/report_datasets.h"
#include "dbui/reportsupp/report_file.h"
#include "descriptions/db_const.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/reportpack/frx_preview.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/error_text.h"
#include "tests/support/tabbed_desktops.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/requests/request_storage.h"
#include "uiframework/shell/desktop_file.h"

namespace {

using deskmenutest::CodeBytes;
using deskmenutest::DeskMenuDb;
using deskmenutest::Item;

// An empty desktop's file.
std::string EmptyDesktopFile() {
  TDesktopFactory factory;
  TMemoryStream binary;
  const std::string bytes = DesktopFactoryToBinary(&factory);
  binary.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing left the position at the end of the stream, so it is moved back to the start before
  // the bytes are read.
  binary.SetPosition(0);
  return DesktopBinaryToFile(binary);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // when the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

struct TemplateRun {
  std::string report, templ;
};
std::vector<TemplateRun> gTemplateRuns;
// Takes the place of the real template runner and notes the two names it was given, so no report
// is produced.
void RunByTemplate(TCustomConnection*, TObject*, TDataSet*, const std::string& Report,
                   const std::string& Template) {
  gTemplateRuns.push_back({Report, Template});
}

class DeskMenuExec : public ::testing::Test, public TabbedDesktopsHost {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    OpenDesktops();
    InstallDeskMenuExec(true);
    gTemplateRuns.clear();
    ExecuteRWFReportByTemplateProc = &RunByTemplate;
  }
  void TearDown() override {
    ExecuteRWFReportByTemplateProc = nullptr;
    IsShiftAloneProc = saved_;
    ::Connection = 0;
    InstallDeskMenuExec(false);
    CloseDesktops();
  }
  // Adds the item and chooses it from the main menus.
  void Choose(const Item& item) {
    const std::vector<int32_t> at = db_.Add({item});
    // Add returns the positions of the new records, and the choice is made by position. The null
    // stands for the browser, as if the item came from a main menu.
    EvalDeskMenuChoice(db_.Connection(), at[0], nullptr);
  }
  std::vector<std::pair<int, std::string>> Details() {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(kDeskMenuDetailsTable, true));
    std::vector<std::pair<int, std::string>> rows;
    for (t->First(); !t->Eof(); t->Next()) {
      // The code is copied into the string's own buffer, so the string must have its full eight
      // bytes beforehand. Trailing zero bytes stay in it and take part in comparisons.
      std::string code(8, '\0');
      GetCodeFieldValue(t->FieldByName(kDmCode), code.data());
      rows.push_back({t->FieldByName(kDetailsSession)->AsInteger(), code});
    }
    return rows;
  }

  DeskMenuDb db_;
  // Read when the fixture is constructed, before a test can replace the procedure, so TearDown
  // restores the value from before the test.
  TIsShiftAloneProc saved_ = IsShiftAloneProc;
};

TEST_F(DeskMenuExec, ADesktopLoadsAtOnceWithShiftAloneAndAtIdleWithout) {
  WriteFile(db_.Folder() + "/DESK/A.WDS", EmptyDesktopFile());
  IsShiftAloneProc = [] { return true; };
  // The path in the item is relative to the database folder and written with a backslash. The
  // desktop's file name below shows it joined to the folder with forward slashes.
  Choose({{1}, "~Гости", dmkDesktop, "DESK\\A.WDS"});
  ASSERT_EQ(container_->GetDesktopCount(), 1);
  EXPECT_EQ(container_->GetActiveDesktop()->FileName(), db_.Folder() + "/DESK/A.WDS");
  EXPECT_EQ(container_->GetActiveDesktop()->Title(), "&Гости");

  // The first desktop is removed, so a count of 0 after the next choice really means that nothing
  // has been loaded yet.
  container_->GetActiveDesktop()->Free();
  IsShiftAloneProc = [] { return false; };
  Choose({{2}, "Журнал", dmkDesktop, "DESK\\A.WDS"});
  EXPECT_EQ(container_->GetDesktopCount(), 0) << "waits for idle time";
  // Loading is left to the idle manager, which the test drives by hand, since no event loop is
  // running here.
  for (int i = 0; i < 3; ++i) GetIdleManager(nullptr)->Perform();
  ASSERT_EQ(container_->GetDesktopCount(), 1);
  EXPECT_EQ(container_->GetActiveDesktop()->Title(), "Журнал");
}

TEST_F(DeskMenuExec, AMissingFileIsReportedWithItsKindAndNotLogged) {
  ::Connection = 7;
  struct Case {
    int kind;
    std::string word;
  };
  for (const Case& c :
       {Case{dmkDesktop, "обстановки"}, Case{dmkRequest, "запросов"}, Case{dmkReport, ""}}) {
    const std::string text = ErrorText<EError>([&] {
      // The text after " - " is a parameter and must not appear in the path of the message. The
      // kind doubles as the code byte, which gives the three items different codes.
      Choose({{static_cast<uint8_t>(c.kind)}, "Нет", c.kind, "NO\\X.WDS - параметр"});
    });
    // A report has no word for its kind, so its message has two spaces between "Файл" and the
    // quoted path.
    EXPECT_EQ(text,
              "Файл " + c.word + " \"" + db_.Folder() + "/NO/X.WDS\" не найден. " + _stCallToAdm);
  }
  // The session is set to 7, so a use would have been logged. An empty table shows that the
  // missing file stops the choice before the log is written.
  EXPECT_TRUE(Details().empty());
}

TEST_F(DeskMenuExec, EachUseIsLoggedOnlyWithASession) {
  WriteFile(db_.Folder() + "/Q.REQ", "<request/>");
  Choose({{4, 1}, "Запрос", dmkRequest, "Q.REQ"});
  EXPECT_TRUE(Details().empty()) << "no session";
  ::Connection = 7;
  Choose({{4, 2}, "Запрос", dmkRequest, "Q.REQ"});
  // The first choice, made with session number 0, left no row, so the second one's is the only
  // row.
  EXPECT_EQ(Details(), (std::vector<std::pair<int, std::string>>{{7, CodeBytes({4, 2})}}))
      << "a request chosen from a main menu is checked and logged, nothing more";
}

TEST_F(DeskMenuExec, AReportIntoItsTemplateTakesTheTextAfterTheFirstSeparator) {
  WriteFile(db_.Folder() + "/REP/X.RWF", "report");
  // The parameter is cut at the first " - " and may contain another one: the file is REP\X.RWF and
  // the template "T - 2.RTF".
  Choose({{5}, "По шаблону", dmkReportTemplate, "REP\\X.RWF - T - 2.RTF"});
  ASSERT_EQ(gTemplateRuns.size(), 1u);
  EXPECT_EQ(gTemplateRuns[0].report, db_.Folder() + "/REP/X.RWF");
  EXPECT_EQ(gTemplateRuns[0].templ, "T - 2.RTF");

  // Without a runner the choice must end in a message and not in a call through a null pointer.
  // The report file still exists, so the error is not about a missing file.
  ExecuteRWFReportByTemplateProc = nullptr;
  EXPECT_EQ(ErrorText<EError>([&] {
              Choose({{6}, "По шаблону", dmkReportTemplate, "REP\\X.RWF - T.RTF"});
            }),
            _SNoTemplateReports);
}

TEST_F(DeskMenuExec, ARequestItemNarrowsItsBrowser) {
  const std::vector<int32_t> at = db_.Add({{{1}, "HOTEL", 0, "", 9},
                                           {{1, 1}, "Только свои", dmkRequest, "Q.REQ", 0},
                                           {{2}, "OTHER", 0, "", 9}});
  // The request that limits the table to code 1 is saved as the item's file, so the choice below
  // has to load it from disk.
  TObject* request = CreateDeskMenuLimitRequest(db_.Connection(), CodeBytes({1}));
  SaveRequestToXML(request, db_.Folder() + "/Q.REQ");
  FreeReqHandle(request);
  auto* browser = new TTableBrowser(main_.get());
  browser->SetParent(main_.get());
  browser->SetConnection(db_.Connection());
  browser->SetTableName(kDeskMenuTable);
  browser->GetDataSet()->Open();
  ASSERT_EQ(browser->GetDataSet()->RecordCount(), 3);
  EvalDeskMenuChoice(db_.Connection(), at[1], browser);
  // The request joins the browser's requests; the next reading applies it.
  As<TMeridDB_Table>(browser->GetDataSet())->Requery();
  // Of the three records only 1, 1 remains: the request takes what lies below code 1, without the
  // record 1 itself.
  EXPECT_EQ(browser->GetDataSet()->RecordCount(), 1);
  EXPECT_EQ(TrimSp(browser->GetDataSet()->FieldByName(kDmName)->AsString()), "Только свои");
}

// The runner gets the file without the parameter: it reads that file (and
// finds no report in it) rather than looking for a file named with the
// parameter.
TEST_F(DeskMenuExec, AReportRunsItsFileAlone) {
  WriteFile(db_.Folder() + "/REP/X.RWF", "no report");
  EXPECT_EQ(ErrorText<Exception>([&] {
              Choose({{9}, "Отчёт", dmkReport, "REP\\X.RWF - T.RTF"});
            }),
            "Неверный формат данных в потоке");
}

// A report file of the designer over the desk-menu table: a title and one
// numbered line a record.
void WriteMenuReport(const std::string& path) {
  Owned<TfrxReport> report(CreateInheritableReport());
  auto* dataPage = new TfrxDataPage(report.get());
  dataPage->SetName("Data");
  TDataSet* table = CreateReportDataSet(report.get());
  SetTableName(table, kDeskMenuTable);
  auto* connector = new TfrxDBDataset(dataPage);
  connector->SetName("frxDBDataset1");
  connector->SetUserName("Menu");
  connector->SetDataSet(table);
  // The report has to list the connector among its data sets, and the master band is bound to the
  // same connector, which gives one printed line for each record.
  report->DataSets()->Add(connector);
  auto* page = new TfrxReportPage(report.get());
  page->SetName("Page1");
  auto* title = new TfrxReportTitle(page);
  title->SetName("ReportTitle1");
  title->SetHeight(30);
  AddMemo(title, "Title", "Пункты меню");
  auto* master = new TfrxMasterData(page);
  master->SetName("MasterData1");
  master->SetTop(40);
  master->SetHeight(20);
  master->SetDataSet(connector);
  AddMemo(master, "Line", "Строка [Line#]");
  SaveReportToFile(report.get(), path);
}

// What the preview of a designer's report showed: its table's records and
// whether its last line was on the page.
struct Shown {
  // -1 means that no table was found in the report, which keeps that case apart from a table with
  // 0 records.
  int rows = -1;
  bool lastLine = false;
};
std::vector<Shown> gShown;
void AnswerPreview(int lines, const std::string& png = "") {
  Answer<QDialog>([lines, png](QDialog* dialog) {
    auto* form = dynamic_cast<TfrxPreviewForm*>(dialog);
    // Any other dialog is closed without adding to gShown, so a wrong window shows up as a missing
    // entry.
    if (form == nullptr) return dialog->reject();
    TfrxReport* report = form->Preview()->Report();
    Shown shown;
    for (int i = 0; i < report->ComponentCount(); ++i)
      if (auto* table = As<TMeridDB_Table>(report->Components(i)))
        shown.rows = table->RecordCount();
    // Finding line N but not line N + 1 pins the number of printed lines: for 2, "Строка 2" must
    // be there and "Строка 3" must not.
    shown.lastLine = form->Preview()->Find("Строка " + std::to_string(lines)) &&
                     !form->Preview()->Find("Строка " + std::to_string(lines + 1));
    gShown.push_back(shown);
    if (!png.empty()) {
      form->Preview()->First();
      form->Preview()->SetZoom(0.5);
      // The pending events are handled first, so that the image shows the first page at the new
      // zoom.
      QCoreApplication::processEvents();
      form->grab().toImage().save(QString::fromStdString(png));
    }
    // Closing the dialog ends its modal loop. Until then EvalDeskMenuChoice does not return to the
    // test.
    dialog->reject();
  });
}

TEST_F(DeskMenuExec, ADesignerReportFileIsReadAndPreviewedOverTheBrowsersRecords) {
  gShown.clear();
  WriteFile(db_.Folder() + "/BAD.FRM", "form");
  EXPECT_EQ(ErrorText<ELoadReportError>([&] {
              Choose({{7}, "Отчёт дизайнера", dmkDesignerReport, "BAD.FRM"});
            }),
            Format(_SLoadFromFileFailed, (db_.Folder() + "/BAD.FRM").c_str()));
  EXPECT_TRUE(gShown.empty());

  WriteMenuReport(db_.Folder() + "/F.FRM");
  const std::string png = testing::TempDir() + "/desk_menu_designer_report.png";
  AnswerPreview(2, png);
  Choose({{8}, "Отчёт дизайнера", dmkDesignerReport, "F.FRM"});
  ASSERT_EQ(gShown.size(), 1u) << "the report file is previewed";
  // The record of the failed choice above stays in the table, so the two rows are items 7 and 8.
  EXPECT_EQ(gShown[0].rows, 2) << "the whole table, re-read, without a browser";
  EXPECT_TRUE(gShown[0].lastLine);
  EXPECT_TRUE(QImage(QString::fromStdString(png)).width() > 0);
  // Here the variable names a folder, and the image is saved in it under a fixed name.
  if (const char* keep = getenv("KALO_KEEP_PNG"))
    QImage(QString::fromStdString(png)).save(QString(keep) + "/desk_menu_designer_report.png");

  // Over a browser of the same table: its current record, or with the
  // item's whole-selection option all its records.
  Item whole({10}, "По выборке", dmkDesignerReport, "F.FRM");
  whole.bySelection = true;
  // Two more records bring the table to four, the number of lines expected from the whole
  // selection below.
  const std::vector<int32_t> at = db_.Add({{{9}, "По записи", dmkDesignerReport, "F.FRM"}, whole});
  auto* browser = new TTableBrowser(main_.get());
  browser->SetParent(main_.get());
  browser->SetConnection(db_.Connection());
  browser->SetTableName(kDeskMenuTable);
  browser->GetDataSet()->Open();
  browser->GetDataSet()->Last();
  AnswerPreview(1);
  EvalDeskMenuChoice(db_.Connection(), at[0], browser);
  AnswerPreview(4);
  EvalDeskMenuChoice(db_.Connection(), at[1], browser);
  ASSERT_EQ(gShown.size(), 3u);
  EXPECT_EQ(gShown[1].rows, 1);
  EXPECT_TRUE(gShown[1].lastLine);
  EXPECT_EQ(gShown[2].rows, 4);
  EXPECT_TRUE(gShown[2].lastLine);

  // A browser that shows nothing: only the whole-selection item runs.
  browser->GetDataSet()->Close();
  // The data set is open again but holds no records, which differs from a closed one.
  As<TMeridDB_Table>(browser->GetDataSet())->OpenEmpty();
  // One answer is queued for two choices. The item for a single record has no record to print and
  // opens no preview, so the answer is left for the whole-selection item, whose table has 0 rows.
  AnswerPreview(0);
  for (int32_t position : at) EvalDeskMenuChoice(db_.Connection(), position, browser);
  ASSERT_EQ(gShown.size(), 4u);
  EXPECT_EQ(gShown[3].rows, 0);
}

}  // namespace
