// Reports by template: the template's extension picks the engine and the
// result's name (a test clock), a "PDF" anywhere in the path converts a
// workbook, and the runs through the executor: refused, without a template,
// without a result. Workbooks are the memory workbook of the XLS tests; the
// form-filling library and the office suite are absent here, so their
// initialisation errors show which road a template took.
#include "uiframework/reports/report_by_template.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/wall_clock.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/memory_workbook.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/pdf_template.h"
#include "uiframework/reports/workbook_documents.h"
#include "uiframework/reports/xls_template.h"
#include "uiframework/shell/enter_user_param.h"

namespace {

using namespace reporttest;

// 3 March 2019, 14:05:01 local time.
int64_t ClockNs() {
  std::tm t{};
  t.tm_year = 119;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 1;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t)) * 1000000000LL;
}

class ReportByTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallReportFactoryAnswer();
    XLSApplicationHandlerProc = [this] { return &app_; };
    app_.Template = {xlstest::MakeSheet("Лист", {{"#A#"}})};
    OfficeProgram = "no-such-office-suite";
    DestroyXLSUtilsInterface();
    DestroyiTextToolsInterface();
    testsupport::WriteFile(dir / "NOTICE.RPT", "|SHEET:Лист\r\n|0:A:1\r\n");
    auto r = MakeOwned<tFSCol>();
    r->Flags = efNoPaging;
    tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
    tFFStr* line = AddLine(r.get(), vRegStr);
    AddText(line, "|0:A:");
    AddRecordValue(line, guests, "NAME", 8);
    SaveReport(r.get(), dir / "NOTICE.rwf");
  }
  void TearDown() override {
    XLSApplicationHandlerProc = nullptr;
    OfficeProgram = "soffice";
    DestroyXLSUtilsInterface();
    DestroyiTextToolsInterface();
  }
  std::string Template(const std::string& Relative, const std::string& Bytes) {
    const std::string path = dir / Relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteFile(path, Bytes);
    return path;
  }
  std::string Error(const std::function<void()>& Call) {
    try {
      Call();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no error";
  }

  TempDir dir;
  Hotel hotel;
  RunAnswers answers{hotel, dir.path()};
  xlstest::MemoryApp app_;
  os::ManualWallClock clock_{ClockNs()};
  os::ScopedWallClock scoped_{&clock_};
};

TEST_F(ReportByTemplate, TheExtensionPicksTheEngineAndTheResultName) {
  // "PDF" anywhere in a template's path asks for a PDF: a test folder whose
  // random name holds those letters cannot show the other roads.
  if (os::UpperCase1251(dir.path()).find("PDF") != std::string::npos) GTEST_SKIP();
  const std::string temp = dir / "TEMP/NOTICE_20190303140501";
  struct Case {
    const char* tmpl;
    std::string result;
  } cases[] = {
      {"form.doc", temp + ".RTF"}, {"form.txt", temp + ".RTF"},       {"form", temp + ".RTF"},
      {"form.xls", temp + ".XLS"}, {"other/Form.XLS", temp + ".XLS"},
  };
  for (const Case& c : cases) {
    const std::string result =
        DoCreateReportByTemplate(dir / "NOTICE.RPT", Template(c.tmpl, "{\\rtf1 #A#}"));
    EXPECT_EQ(result, c.result) << c.tmpl;
    EXPECT_TRUE(std::filesystem::exists(result)) << c.tmpl;
  }
  // The RTF engine filled its template; a second run in the same second
  // overwrote the first.
  EXPECT_EQ(testsupport::ReadFile(temp + ".RTF"), "{\\rtf1 1}");
  EXPECT_EQ(app_.Saved[0].Texts(), (std::vector<std::vector<std::string>>{{"1"}}));
  // A workbook under a folder named "pdf" goes on to the converter, whose
  // absence shows; a lower-case ".pdf" goes to the form-filling library.
  EXPECT_EQ(
      Error([&] { DoCreateReportByTemplate(dir / "NOTICE.RPT", Template("pdf/form.xls", "x")); }),
      _SXlsUtilsInitError);
  // The converter's binding counts as made too: the workbook is filled, no
  // PDF comes, and the missing result is reported.
  EXPECT_EQ(Error([&] { DoCreateReportByTemplate(dir / "NOTICE.RPT", dir / "pdf/form.xls"); }),
            "Не найден результат выполнения отчёта - \"" + temp + ".PDF\"");
  EXPECT_EQ(Error([&] { DoCreateReportByTemplate(dir / "NOTICE.RPT", Template("form.pdf", "x")); }),
            _SITextInitError);
  // The library's binding counts as made: the next run leaves no result.
  EXPECT_EQ(Error([&] { DoCreateReportByTemplate(dir / "NOTICE.RPT", dir / "form.pdf"); }),
            "Не найден результат выполнения отчёта - \"" + temp + ".PDF\"");
}

TEST_F(ReportByTemplate, RunsThroughTheExecutor) {
  Template("form.Rtf", "{\\rtf1 #A#}");
  ShowReportResultProc = [](const std::string& name, bool, TObject*) {
    testsupport::WriteFile(name + ".shown", "");
  };
  // The executed event carries the template's extension as written.
  std::string ext;
  const TComEventHandler executed = ProcToEventHandler(&ext, [](void* e, TComEvent& event) {
    if (auto* p =
            dynamic_cast<TRWFByTemplateExecutorResultParams*>(static_cast<TObject*>(event.Data)))
      *static_cast<std::string*>(e) = p->TemplateExt;
  });
  InstallAppEventHandler(kEvRwfExecuted, executed);
  EXPECT_TRUE(ExecuteRWFReportByTemplate(&hotel.connection, nullptr, nullptr, dir / "NOTICE.rwf",
                                         "form.Rtf"));
  RemoveAppEventHandler(kEvRwfExecuted, executed);
  EXPECT_EQ(ext, ".Rtf");
  const std::string result = dir / "TEMP/NOTICE_20190303140501.RTF";
  EXPECT_EQ(testsupport::ReadFile(result).rfind("{\\rtf1 Ivanov", 0), 0u)
      << testsupport::ReadFile(result) << "\n"
      << testsupport::ReadFile(dir / "OUT/NOTICE.RPT");
  EXPECT_TRUE(std::filesystem::exists(result + ".shown"));
  std::filesystem::remove_all(dir / "TEMP");

  const std::string bytes = testsupport::ReadFile(dir / "NOTICE.rwf");
  TMemoryStream stream;
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Seek(0, soBeginning);
  EXPECT_EQ(Error([&] {
              ExecuteRWFReportByTemplate(&hotel.connection, nullptr, nullptr, "NOTICE", "", "",
                                         &stream);
            }),
            "Не указан файл шаблона");

  EnterUserParamProc = [](TCustomConnection*, tIARecord*) { return false; };
  EXPECT_FALSE(ExecuteRWFReportByTemplate(&hotel.connection, nullptr, nullptr, dir / "NOTICE.rwf",
                                          "form.Rtf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "TEMP") && !std::filesystem::is_empty(dir / "TEMP"));
  ShowReportResultProc = nullptr;
}

}  // namespace
