// A filled guest-list workbook in the document preview (its pages from the
// office suite's PDF, drawn by poppler), rendered to a PNG; the RTF button
// opens the workbook in its program instead.
#include "uiframework/forms/preview/preview_workbook.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/printers.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/office_files.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/reports/xls_template.h"
#include "kalo_test_paths.h"

namespace {

// Takes a guest-list template all the way from conversion to a printed PDF. The fixture answers
// requests for a local folder with subfolders of its own temporary directory, so nothing is
// written to the user's folders through that event. The test fills the template, gives the
// workbook to an adapter already attached to a preview form, and checks what the form shows. It
// then prints through the same adapter and reads the page count back from the PDF. Last, it clicks
// the export button with the shell call replaced by a recording lambda.
class PreviewWorkbook : public WidgetsTest {
 protected:
  void SetUp() override {
    // The override is static and outlives the fixture, so TearDown has to set it back to 0 for
    // later tests.
    TJvDeviceInfo::ScreenDpiOverride = 96;
    InstallAppEventHandler(kEvGetLocalDirName, local_);
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetLocalDirName, local_);
    TJvDeviceInfo::ScreenDpiOverride = 0;
  }
  TempDir dir_;
  // The lambda captures nothing and reaches the directory through the pointer passed beside it.
  // dir_ is declared first, so it exists before this handler and is destroyed after it.
  TComEventHandler local_ = ProcToEventHandler(&dir_, [](void* d, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<TempDir*>(d)->path() + "/" + data->DirName;
    SCreateDir(data->Result);
    event.Handled = true;
  });
};

TEST_F(PreviewWorkbook, TheFilledGuestListPreviewed) {
  const std::string tmpl = testsupport::ConvertWithOffice(
      std::string(KALO_FIXTURES_DIR) + "/guest_list_template.fods", "xls", dir_.path());
  // One record with prefix 0 carries the title; the three with prefix 1 carry one guest each.
  testsupport::WriteFile(dir_ / "data.txt",
                         "|SHEET:Гости\r\n|0:TITLE:март 2026\r\n"
                         "|1:SURNAME:Иванов|1:NAME:Пётр|1:NIGHTS:2\r\n"
                         "|1:SURNAME:Петрова|1:NAME:Анна|1:NIGHTS:7\r\n"
                         "|1:SURNAME:Сидоров|1:NAME:Олег|1:NIGHTS:1\r\n");
  const std::string book = dir_ / "guests.xls";
  CreateXLSByTemplate(dir_ / "data.txt", tmpl, book, false);

  TPreviewDocForm frame(nullptr);
  frame.SetBounds(0, 0, 800, 600);
  auto* adapter = new TXLSPreviewAdapter;
  frame.SetAdapter(adapter);
  tPreviewParams params;
  params.AllowPrint = true;
  adapter->PreparePreview(book, params);
  EXPECT_EQ(frame.JvPreviewDoc1->GetPageCount(), 1);
  EXPECT_EQ(frame.BtRTFExport->Caption(), "Открыть в Excel");
  EXPECT_EQ(frame.StatusBar1->SimpleText(), "Страница: 1 из 1");
  QImage image(frame.Widget()->size(), QImage::Format_RGB32);
  frame.Widget()->render(&image);
  EXPECT_TRUE(image.save(QString::fromStdString(dir_ / "workbook_preview.png")));

  // Printed: every page on the adapter's printer (a PDF file here), as an
  // image of the page.
  TPrinter printer;
  printer.SetFileName(dir_ / "printed.pdf");
  adapter->Printer = &printer;
  adapter->PrintAll();
  const std::string info = testsupport::ProgramOutput({"pdfinfo", dir_ / "printed.pdf"});
  // Must stop the test here: npos + 6 would wrap round to 5 and the next line would parse
  // unrelated text.
  ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
  // Skips the six characters of "Pages:"; stoi passes over the blanks and stops after the digits.
  EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 1);

  std::vector<std::string> verbs;
  // The hook is global and the lambda holds verbs by reference, so it is cleared right after the
  // click.
  ShellVerbProc = [&](const std::string& verb, const std::string& path) {
    verbs.push_back(verb + " " + path);
    return 0;
  };
  frame.BtRTFExport->Click();
  ShellVerbProc = nullptr;
  // Exactly one call, and on the workbook itself rather than on the PDF made for its pages.
  EXPECT_EQ(verbs, (std::vector<std::string>{"edit " + book}));
}

}  // namespace
