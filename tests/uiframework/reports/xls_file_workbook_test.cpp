// XLS by template on real workbooks, served by the office suite: the guest
// list template (tests/fixtures) filled with the demo guests, read back by
// xlrd (not the office suite); the same template in a "pdf" folder made into
// a PDF that pdftotext and pdfinfo read; the helper's errors.
#include "uiframework/reports/xls_file_workbook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "kalo_test_paths.h"
#include "platform/os/codepage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"
#include "uiframework/reports/report_by_template.h"
#include "uiframework/reports/template_data_writer.h"
#include "uiframework/reports/workbook_documents.h"
#include "uiframework/reports/xls_template.h"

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

// Exit code of a connection to the Unix socket Path by python as Uid
// (setpriv); 0 when it connected.
int ConnectAs(int Uid, const std::string& Path) {
  const std::string command = "setpriv --reuid=" + std::to_string(Uid) +
                              " --regid=" + std::to_string(Uid) + " --clear-groups " +
                              kOfficePython +
                              " -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); "
                              "s.connect(sys.argv[1])' '" +
                              Path + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While a workbook is open the office listens on a pipe in the shared /tmp:
// its name is not guessable and no other system user may connect to it.
TEST_F(XlsFileWorkbook, TheOfficesPipeIsClosedToOtherUsers) {
  const std::string copy = dir_ / "copy.xls";
  std::filesystem::copy_file(template_, copy);
  ::chmod(copy.c_str(), 0640);
  TFileWorkBookHandler book(copy);
  const std::string mine = "kalo_xls_" + std::to_string(getpid()) + "_";
  std::vector<std::string> pipes;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("OSL_PIPE_") && name.find(mine) != std::string::npos)
      pipes.push_back(entry.path().string());
  }
  ASSERT_FALSE(pipes.empty());
  for (const std::string& pipe : pipes) {
    SCOPED_TRACE(pipe);
    struct stat st;
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(pipe.size() - pipe.find(mine) - mine.size(), 16u) << "a random part";
    if (::getuid() == 0) {
      EXPECT_EQ(ConnectAs(0, pipe), 0) << "the pipe is live";
      EXPECT_NE(ConnectAs(65534, pipe), 0);
    }
  }
  book.SetCellValueEx(1, 1, "x", false);
  book.Save();
  struct stat saved;
  ASSERT_EQ(::stat(copy.c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 0777, 0640u) << "the saved workbook keeps its mode";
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
