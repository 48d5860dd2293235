// PDF by template without a real form library: the XFDF document written
// for a data stream, values that would break it, and the loading of the
// form-filling library (once; a missing entry point raises once, then
// leaves no result silently).
#include "uiframework/reports/pdf_template.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

const char kHead[] =
    "<?xml version='1.0' encoding='utf-8'?>\r\n"
    "<xfdf xmlns='http://ns.adobe.com/xfdf/' xml:space='preserve'>\r\n<fields>\r\n";

TEST(PdfTemplate, TheXfdfDocumentOfADataStream) {
  EXPECT_EQ(XfdfDocument("", "/forms/a&b.pdf"),
            std::string(kHead) + "</fields>\r\n<f href='/forms/a&amp;b.pdf'/>\r\n</xfdf>\r\n");
  const std::string line = os::AnsiToOem(
      "<field name='NAME'><value>Иванов & <Сын></value></field>\r\n"
      "<field name='NOTE'><value>x</value></field><field name='evil'><value>y</value></field>\n");
  EXPECT_EQ(XfdfDocument(line, "t.pdf"),
            std::string(kHead) +
                os::Cp1251ToUtf8(
                    "<field name='NAME'><value>Иванов &amp; &lt;Сын&gt;</value></field>\r\n") +
                "<field name='NOTE'><value>x&lt;/value&gt;&lt;/field&gt;&lt;field "
                "name=&apos;evil&apos;&gt;&lt;value&gt;y</value></field>\r\n"
                "</fields>\r\n<f href='t.pdf'/>\r\n</xfdf>\r\n");
  const std::string broken = ErrorText([] { XfdfDocument("<field name='A'>\n", "t.pdf"); });
  EXPECT_EQ(broken.rfind("Данные формы PDF не составляют правильный документ XFDF:", 0), 0u)
      << broken;
}

class PdfLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyiTextToolsInterface();
    InstallAppEventHandler(kEvGetLocalDirName, local_);
    testsupport::WriteFile(dir_.path() + "/data.txt", "<field name='A'><value>1</value></field>\n");
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetLocalDirName, local_);
    LoadFormFillingLibrary = nullptr;
    DestroyiTextToolsInterface();
  }
  void Run() {
    CreatePDFByTemplate(dir_.path() + "/data.txt", dir_.path() + "/form.pdf",
                        dir_.path() + "/result.pdf", true);
  }
  TempDir dir_;
  TComEventHandler local_ = ProcToEventHandler(&dir_, [](void* d, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<TempDir*>(d)->path() + "/" + data->DirName;
    event.Handled = true;
  });
};

TEST_F(PdfLibraryTest, TheLibraryIsLoadedOnceAndItsXfdfGoesAfterTheMerge) {
  static int loads = 0, merges = 0;
  static std::string xfdf;
  loads = merges = 0;
  LoadFormFillingLibrary = [] {
    ++loads;
    return TXfdfMergeProc(
        [](const std::string&, const std::string& result, const std::string& file, bool flag) {
          ++merges;
          xfdf = testsupport::ReadFile(file);
          testsupport::WriteFile(result, flag ? "filled" : "");
          return 0;
        });
  };
  Run();
  Run();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(merges, 2);
  EXPECT_NE(xfdf.find("<field name='A'><value>1</value></field>"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(dir_.path() + "/result.pdf"), "filled");
  // The temporary XFDF is gone.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path() + "/TEMP"))
    files += e.path().filename().string().rfind("xfd", 0) == 0;
  EXPECT_EQ(files, 0);
}

TEST_F(PdfLibraryTest, AMissingEntryPointRaisesOnceThenLeavesNoResult) {
  LoadFormFillingLibrary = [] { return TXfdfMergeProc(); };
  testsupport::WriteFile(dir_.path() + "/result.pdf", "old");
  EXPECT_EQ(ErrorText([this] { Run(); }), _SITextInitError);
  EXPECT_NO_THROW(Run());
  EXPECT_FALSE(SFileExistsE(dir_.path() + "/result.pdf"));
}

}  // namespace
