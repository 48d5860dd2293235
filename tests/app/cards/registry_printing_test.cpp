// The notification of arrival printed from the registration card: a missing
// report file names itself and nothing is written; the print's date and
// time are written before the report runs; a real notice (a workbook made
// by the office suite, read back by xlrd) is filled with the printed
// registration's room, shown and closes the card; a user lock disables it.
#include "app/cards/registry_printing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "dbui/rwfexec/rwf_ks_exec.h"
#include "kalo_test_paths.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/forms/input/enter_record.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/reports/workbook_documents.h"
#include "uiframework/shell/enter_user_param.h"

namespace {

using testsupport::AddRow;

constexpr char kRegistryLayout[] = "{9DCC8C25-40DA-485A-816B-7F6A7B6F89E6}";

// The report folder of the test.
std::string gReports;
void AnswerStorageDir(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetStorageDir*>(Event.Data);
  data->Dir = gReports;
  Event.Handled = true;
}

class RegistryPrinting : public GuestCardTest {
 protected:
  RegistryPrinting() : GuestCardTest(DescribeLockTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    gReports = reports_.path();
    InstallAppEventHandler(kEvGetStorageDir, ProcToEventHandler(&AnswerStorageDir));
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 1}, {"Комната", "12А"}});
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 2}, {"Комната", "14Б"}, {"КодБлок", 5}});
    Open(1);
  }
  // The card of registration RecNo (from 1), as the program attaches it.
  void Open(int RecNo) {
    card_ = {};
    card_ = OpenCard("REGISTRY", kRegistryLayout, ROW_MODIFY, RecNo);
    TEvent_RowCommandForm data;
    data.NewDataSet = card_.record.get();
    data.Form = card_.form.get();
    data.Command = ROW_MODIFY;
    TComEvent event;
    event.Data = &data;
    ASSERT_TRUE(CallEventSlot("TFHKaloRegistry", event));
    button_ = As<TButton>(FindComponentByName(card_.form.get(), "Button_PrintUVEDOML", true));
  }
  void TearDown() override {
    card_ = {};
    RemoveAppEventHandler(kEvGetStorageDir, ProcToEventHandler(&AnswerStorageDir));
    GuestCardTest::TearDown();
  }
  std::string PrintRefusal(TFHPrintUVEDOML& Handler) {
    try {
      Handler.Print();
    } catch (const EError& e) {
      return e.Message();
    }
    return "";
  }

  TempDir reports_;
  GuestCard card_;
  TButton* button_ = nullptr;
};

TEST_F(RegistryPrinting, AMissingReportFileIsNamedAndNothingIsWritten) {
  EXPECT_TRUE(button_->Enabled());
  auto* handler = new TFHPrintUVEDOML(card_.form.get());
  EXPECT_EQ(PrintRefusal(*handler),
            "Невозможно выполнить отчёт, не найден файл Notification_Record.RWF.\r\nОбратитесь к "
            "администратору!");
  testsupport::WriteFile(reports_.path() + "/Notification_Record.RWF", "x");
  EXPECT_EQ(PrintRefusal(*handler),
            "Невозможно выполнить отчёт, не найден файл Notification.XLS.\r\nОбратитесь к "
            "администратору!");
  EXPECT_TRUE(Stored("REGISTRY", 1, "ДатаПечати").IsNull());
  EXPECT_TRUE(Stored("REGISTRY", 1, "ВремяПечат").IsNull());
}

TEST_F(RegistryPrinting, ThePrintDateAndTimeAreWrittenBeforeTheReportRuns) {
  auto* handler = new TFHPrintUVEDOML(card_.form.get());
  // Files that are no report: the run fails after the print was noted from
  // one moment.
  testsupport::WriteFile(reports_.path() + "/Notification_Record.RWF", "x");
  testsupport::WriteFile(reports_.path() + "/Notification.XLS", "x");
  const TDateTime before = Now();
  EXPECT_THROW(handler->Print(), Exception);
  const TDateTime after = Now();
  const TDateTime printed = Stored("REGISTRY", 1, "ДатаПечати").ToDouble() +
                            Stored("REGISTRY", 1, "ВремяПечат").ToDouble();
  EXPECT_GE(printed, before - 1.0 / 86400);
  EXPECT_LE(printed, after + 1.0 / 86400);
  EXPECT_EQ(card_->FieldByName("КодРегистр")->AsInteger(), 1);
}

// The file the preview was asked to show.
std::string gShown;
void NoteShown(const std::string& FileName, bool, TObject*) { gShown = FileName; }

TEST_F(RegistryPrinting, ASuccessfulPrintShowsTheFilledNoticeAndClosesTheCard) {
  // The notice's files as an administrator puts them in the report folder:
  // the workbook template and a report that fills its markers, the room
  // from the printed registration alone (the card's record, the outside set
  // of a node on the table).
  const std::string workbook = testsupport::ConvertWithOffice(
      std::string(KALO_FIXTURES_DIR) + "/arrival_notice_template.fods", "xls", reports_.path());
  std::filesystem::rename(workbook, reports_ / kNotificationTemplate);
  // The printed registration is not the table's first.
  AddRow(Connection(), "REGISTRY", {{"КодРегистр", 3}, {"Комната", "16В"}});
  Open(3);
  auto report = MakeOwned<tFSCol>();
  report->Flags = efNoPaging | efRecord;
  tFDItem* registration = reporttest::AddNode(
      report.get(),
      mdbapi::GetTableDescr(GetIConnection(Connection())->GetDBSchemaSpecObject(), "REGISTRY"),
      nullptr);
  registration->Flags |= nfExtUse;
  for (const char* line : {"|DOS:", "|SHEET:Уведомление", "|0:HOTEL:Заря"})
    reporttest::AddText(reporttest::AddLine(report.get(), vHeadLnStr), line);
  tFFStr* room = reporttest::AddLine(report.get(), vRegStr);
  reporttest::AddText(room, "|0:ROOM:");
  reporttest::AddRecordValue(room, registration, "Комната", 10, fvShrinkEmpty);
  reporttest::SaveReport(report.get(), reports_ / kNotificationReport);
  // The run's dataset is the printed registration's.
  static std::string table;
  const TComEventHandler executed = ProcToEventHandler([](void*, TComEvent& event) {
    table = static_cast<TRWFExecutorResultParams*>(event.Data)->DatasetTable;
  });
  InstallAppEventHandler(kEvRwfExecuted, executed);
  const TShowReportResultProc preview = ShowReportResultProc;
  const TEnterUserParamProc entry = EnterUserParamProc;
  ShowReportResultProc = &NoteShown;
  gShown.clear();
  DestroyXLSUtilsInterface();
  // The engine's report executors, as the program's database library
  // installs them at its start.
  InstallRWFHandlers(true);
  card_.form->Show();
  // A run the user cancels (refusing its parameters) leaves the card open.
  EnterUserParamProc = [](TCustomConnection*, tIARecord*) { return false; };
  button_->Click();
  EXPECT_TRUE(card_.form->Visible());
  EXPECT_EQ(gShown, "");
  // The program's parameter entry lets a report without parameters run
  // unasked.
  EnterUserParamProc = &EnterUserParamDialog;
  const TDateTime before = Now();
  button_->Click();
  EnterUserParamProc = entry;
  ShowReportResultProc = preview;
  RemoveAppEventHandler(kEvRwfExecuted, executed);
  InstallRWFHandlers(false);
  DestroyXLSUtilsInterface();

  EXPECT_EQ(table, "REGISTRY");
  ASSERT_EQ(gShown.substr(gShown.size() > 4 ? gShown.size() - 4 : 0), ".XLS") << gShown;
  EXPECT_EQ(os::Utf8ToCp1251(testsupport::WorkbookCells(gShown)),
            "Уведомление о прибытии\t\nГостиница\tЗаря\nКомната\t16В\n");
  EXPECT_GE(Stored("REGISTRY", 3, "ДатаПечати").ToDouble() +
                Stored("REGISTRY", 3, "ВремяПечат").ToDouble(),
            before - 1.0 / 86400);
  EXPECT_FALSE(card_.form->Visible());
}

TEST_F(RegistryPrinting, AUserLockDisablesThePrint) {
  card_.list->SetRecNo(2);
  card_->SetRecNo(2);
  EXPECT_FALSE(button_->Enabled());
}

}  // namespace
