// XLS by template on real workbooks, served by the office suite: the guest
// list template (tests/fixtures) filled with the demo guests, read back by
// xlrd (not the office suite); the same template in a "pdf" folder made into
// a PDF that pdftotext and pdfinfo read; the helper's errors.
#include "uiframework/reports/xls_file_workbook.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "platform/os/codepage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"
#include "uiframework/reports/report_by_template.h"
#include "uiframework/reports/template_data_writer.h"
#include "uiframework/reports/workbook_documents.h"
#include "uiframework/reports/xls_template.h"
#include "kalo_test_paths.h"

namespace {

class XlsFileWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAppEventHandler(kEvGetLocalDirName, local_);
    DestroyXLSUtilsInterface();
    template_ = testsupport::ConvertWithOffice(
        std::string(KALO_FIXTURES_DIR) + "/guest_list_template.fods", "xls", dir_.path());
    ASSERT_TRUE(std::filesystem::exists(template_));
    // The demo guests and their nights, as a report prints them.
    ASSERT_TRUE(rtf_Open(dir_ / "GUESTS.RPT"));
    rtf_Out("TITLE", "март 2026", 0);
    for (auto [surname, name, nights] :
         {std::tuple{"Иванов", "Пётр", 2}, {"Петрова", "Анна", 7}, {"Сидоров", "Олег", 1}}) {
      rtf_Out("SURNAME", surname, 1);
      rtf_Out("NAME", name, 1);
      rtf_OutI("NIGHTS", nights, 1);
      rtf_LineFeed();
    }
    rtf_Close();
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetLocalDirName, local_);
    DestroyXLSUtilsInterface();
  }
  // "|SHEET:" first: the writer's stream names no sheet.
  std::string DataWithSheet() {
    const std::string data = dir_ / "sheet.txt";
    testsupport::WriteFile(data, "|SHEET:Гости\r\n" + testsupport::ReadFile(dir_ / "GUESTS.RPT"));
    return data;
  }

  TempDir dir_;
  std::string template_;
  TComEventHandler local_ = ProcToEventHandler(&dir_, [](void* d, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<TempDir*>(d)->path() + "/" + data->DirName;
    SCreateDir(data->Result);
    event.Handled = true;
  });
};

TEST_F(XlsFileWorkbook, TheGuestListIsFilledAndReadBackByAnotherReader) {
  const std::string result = dir_ / "guests.xls";
  CreateXLSByTemplate(DataWithSheet(), template_, result, false);
  EXPECT_EQ(os::Utf8ToCp1251(testsupport::WorkbookCells(result)),
            "Список гостей: март 2026\t\t\n"
            "Фамилия\tИмя\tНочей\n"
            "Иванов\tПётр\t2.0\n"
            "Петрова\tАнна\t7.0\n"
            "Сидоров\tОлег\t1.0\n"
            "Итого\t\t10.0\n");
  // The sum is a formula over the inserted rows.
  TFileWorkBookHandler book(result);
  EXPECT_EQ(book.GetCellValue(6, 3), "=SUM(C3:C5)");
  EXPECT_EQ(book.GetCurWorkSheetName(), "Гости");
  try {
    book.SetCurrentSheetByName("Нет");
    ADD_FAILURE();
  } catch (const EExcelError& e) {
    EXPECT_EQ(e.Message(), "Не найден лист с именем \"Нет\"");
  }
}

TEST_F(XlsFileWorkbook, ATemplateInAPdfFolderGivesAPdf) {
  std::filesystem::create_directories(dir_ / "pdf");
  std::filesystem::copy_file(template_, dir_ / "pdf/guests.xls");
  const std::string result = DoCreateReportByTemplate(DataWithSheet(), dir_ / "pdf/guests.xls");
  EXPECT_EQ(result.substr(result.size() - 4), ".PDF");
  const std::string text = testsupport::ProgramOutput({"pdftotext", result, "-"});
  for (const char* value : {"Иванов", "Пётр", "Петрова", "Сидоров", "Итого", "10"})
    EXPECT_NE(os::Utf8ToCp1251(text).find(value), std::string::npos) << value << "\n" << text;
  const std::string info = testsupport::ProgramOutput({"pdfinfo", result});
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos);
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1);
}

TEST_F(XlsFileWorkbook, DamagedWorkbooksGiveAnErrorOrWhatIsLeft) {
  // A missing file, and a workbook cut short: the helper answers with an
  // error or with what it could read, and always ends.
  EXPECT_THROW(TFileWorkBookHandler book(dir_ / "missing.xls"), EExcelError);
  const std::string whole = testsupport::ReadFile(template_);
  testsupport::WriteFile(dir_ / "cut.xls", whole.substr(0, whole.size() / 2));
  try {
    TFileWorkBookHandler book(dir_ / "cut.xls");
    int32_t rows = 0, cols = 0;
    book.GetCurWorkSheetMaxRowAndColumn(rows, cols);
    EXPECT_LE(rows, 6);
  } catch (const EExcelError&) {
  }
}

// A stand-in helper that greets, then answers every request with what the
// test put in its argument: broken answers give the workbook's error.
TEST_F(XlsFileWorkbook, BrokenAnswersOfTheHelperAreErrors) {
  const std::string script =
      "import sys\n"
      "answers = sys.argv[3].split('/')\n"
      "print('OK', flush=True)\n"
      "for n, line in enumerate(sys.stdin):\n"
      "    print(answers[min(n, len(answers) - 1)], flush=True)\n";
  for (const std::string& answers :
       {std::string("OK"), std::string("OK\t12x\t3"), std::string("OK\t99999999999\t1"),
        std::string("ERR"), std::string("")}) {
    TFileWorkBookHandler book(answers, script);
    int32_t rows = 0, cols = 0;
    EXPECT_THROW(book.GetCurWorkSheetMaxRowAndColumn(rows, cols), EExcelError) << answers;
  }
  TFileWorkBookHandler book("OK", script);
  EXPECT_THROW(book.GetCurWorkSheetName(), EExcelError);
  EXPECT_THROW(book.GetCellValue(1, 1), EExcelError);
}

}  // namespace
