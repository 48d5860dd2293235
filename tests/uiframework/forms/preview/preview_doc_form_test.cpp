// The document preview frame: its zoom box and buttons, the text pages of a
// print stream (the demo guest list, two pages) rendered to a PNG, the page
// size of a device with unequal resolutions, and opening a file for editing
// where only opening exists.
#include "uiframework/forms/preview/preview_doc_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPrinter>
#include <QWidget>
#include <filesystem>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "kalo_test_paths.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/printers.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/office_files.h"
#include "tests/support/shown_messages.h"
#include "tests/support/tabbed_desktops.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/preview/preview_text.h"
#include "uiframework/forms/preview/preview_window.h"
#include "uiframework/forms/reports/select_printer.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

class PreviewDocForm : public WidgetsTest {
 protected:
  void SetUp() override {
    TJvDeviceInfo::ScreenDpiOverride = 96;
    InstallAppEventHandler(kEvGetLocalDirName, local_);
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetLocalDirName, local_);
    TJvDeviceInfo::ScreenDpiOverride = 0;
  }
  TempDir dir_;
  TComEventHandler local_ = ProcToEventHandler(&dir_, [](void* d, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<TempDir*>(d)->path() + "/" + data->DirName;
    SCreateDir(data->Result);
    event.Handled = true;
  });
};

TEST_F(PreviewDocForm, ZoomFollowsTheListOfScales) {
  TPreviewDocForm frame(nullptr);
  frame.SetBounds(0, 0, 640, 480);
  struct Case {
    const char* text;
    bool in;
    int32_t scale;
  } cases[] = {
      {"500 %", true, 600}, {"10 %", false, 9},    {"100 %", true, 150}, {"100 %", false, 75},
      {"7 %", true, 8},     {"700 %", false, 600}, {"120 %", true, 150},
  };
  for (const Case& c : cases) {
    frame.CbScale->SetText(c.text);
    if (c.in)
      frame.BtZoomInClick(nullptr);
    else
      frame.BtZoomOutClick(nullptr);
    EXPECT_EQ(frame.JvPreviewDoc1->Options().Scale, c.scale) << c.text;
    EXPECT_EQ(frame.CbScale->Text(), std::to_string(c.scale) + " %");
  }
  EXPECT_EQ(TPreviewDocForm::ScaleOf("120 %"), 120);
  try {
    TPreviewDocForm::ScaleOf("abc");
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(),
              "Некорректное значение масштаба: \"abc\".\rВ качестве масштаба должно быть указано "
              "число.");
  }
}

TEST_F(PreviewDocForm, TextPagesOfTheGuestList) {
  TPreviewDocForm frame(nullptr);
  frame.SetBounds(0, 0, 900, 700);
  auto* adapter = new TTxtPreviewAdapter;
  frame.SetAdapter(adapter);
  tPreviewParams params;
  params.AllowPrint = true;
  params.Mode = pmFewPages;
  // The golden text names both pages' photo "PHOTO"; a run names each
  // embedded object anew, so the second page's becomes "PHOTO2" again.
  std::vector<std::string> lines =
      ReadPrintLines(std::string(KALO_FIXTURES_DIR) + "/demo_guest_list.rpt");
  int seen = 0;
  for (std::string& line : lines) {
    if (line.find("#CNTPHOTO#") != std::string::npos) ++seen;
    for (const std::string name : {"#CNTPHOTO#", "%EMBEDED%\\PHOTO#"}) {
      const size_t at = line.find(name);
      if (seen == 2 && at != std::string::npos) line.insert(at + name.size() - 1, "2");
    }
  }
  adapter->PreparePreview(lines, params);
  EXPECT_EQ(frame.JvPreviewDoc1->GetPageCount(), 2);
  EXPECT_EQ(frame.StatusBar1->SimpleText(), "Страница: 1 из 2");
  EXPECT_FALSE(frame.BtPrinterSettings->Visible());
  QImage image(frame.Widget()->size(), QImage::Format_RGB32);
  frame.Widget()->render(&image);
  EXPECT_TRUE(image.save(QString::fromStdString(dir_ / "guest_list_preview.png")));
  frame.CbScale->SetText("150 %");
  frame.CbScaleExit(nullptr);
  EXPECT_FALSE(frame.FewPages());
  frame.Widget()->render(&image);
  EXPECT_TRUE(image.save(QString::fromStdString(dir_ / "guest_list_150.png")));
  // The second page, drawn on a canvas of its own, keeps the line spacing.
  frame.BtNextPageClick(nullptr);
  EXPECT_EQ(frame.StatusBar1->SimpleText(), "Страница: 2 из 2");
  frame.Widget()->render(&image);
  EXPECT_TRUE(image.save(QString::fromStdString(dir_ / "guest_list_page2.png")));
  // Small enough, the few-pages view shows both pages side by side.
  frame.CbScale->SetText("25 %");
  frame.CbScaleExit(nullptr);
  frame.BtFewPagesClick(nullptr);
  EXPECT_EQ(frame.JvPreviewDoc1->ColsShown(), 2);
  frame.Widget()->render(&image);
  EXPECT_TRUE(image.save(QString::fromStdString(dir_ / "guest_list_two_pages.png")));

  // No lines: no page, and the RTF button gone without printing.
  TPreviewDocForm empty(nullptr);
  auto* none = new TTxtPreviewAdapter;
  empty.SetAdapter(none);
  none->PreparePreview({}, tPreviewParams{});
  EXPECT_EQ(empty.JvPreviewDoc1->GetPageCount(), 0);
  EXPECT_FALSE(empty.BtRTFExport->Visible());
  EXPECT_EQ(empty.StatusBar1->SimpleText(), "Страница: 0 из 0");
}

// A page end followed by nothing but empty lines closes the last page: it
// opens none after it; a feed with text after it does.
TEST_F(PreviewDocForm, TheLastFormFeedOpensNoPage) {
  for (const auto& [lines, pages] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"Гость", "#FFD#", "", ""}, 1}, {{"Гость", "#FFD#", "", "Итого"}, 2}}) {
    TPreviewDocForm frame(nullptr);
    auto* adapter = new TTxtPreviewAdapter;
    frame.SetAdapter(adapter);
    adapter->PreparePreview(lines, tPreviewParams{});
    EXPECT_EQ(frame.JvPreviewDoc1->GetPageCount(), pages) << lines.back();
  }
}

TEST_F(PreviewDocForm, PrinterSettingsRemakeThePages) {
  TPreviewDocForm frame(nullptr);
  auto* adapter = new TTxtPreviewAdapter;
  frame.SetAdapter(adapter);
  adapter->PreparePreview({"Одна строка"}, tPreviewParams{});
  PrinterNamesProc = [] { return std::vector<std::string>{}; };
  try {
    frame.BtPrinterSettingsClick(nullptr);
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Принтеры не установлены!");
  }
  PrinterNamesProc = [] { return std::vector<std::string>{"PDF"}; };
  TPrinter printer;
  printer.SetFileName(dir_ / "out.pdf");
  adapter->Printer = &printer;
  int asked = 0;
  const auto saved = TPreviewDocForm::SetupPrinterProc;
  TPreviewDocForm::SetupPrinterProc = [&](TPrinter* p) {
    ++asked;
    p->QtPrinter()->setPageOrientation(QPageLayout::Landscape);
    return true;
  };
  frame.BtPrinterSettingsClick(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(frame.JvPreviewDoc1->GetPageCount(), 1);
  // The device follows the printer: the page is now wider than tall.
  const TJvDeviceInfo& device = *frame.JvPreviewDoc1->DeviceInfo();
  EXPECT_GT(device.PhysicalWidth, device.PhysicalHeight);
  PrinterNamesProc = nullptr;
  TPreviewDocForm::SetupPrinterProc = saved;
}

// No printer installed: while this lives a print goes into the PDF file
// Path, as if the user named it in the save dialog.
struct PrintIntoPdf {
  static inline std::string named;
  const TOpenSaveDialogProc saved = OpenSaveDialogProc;
  explicit PrintIntoPdf(const std::string& Path) {
    named = Path;
    PrinterNamesProc = [] { return std::vector<std::string>{}; };
    OpenSaveDialogProc = [](TOpenSaveDialog& Dialog) {
      Dialog.FileName = named;
      return true;
    };
  }
  ~PrintIntoPdf() {
    OpenSaveDialogProc = saved;
    PrinterNamesProc = nullptr;
    FreePrinter();
  }
};

TEST_F(PreviewDocForm, AResultWindowPrintsItsPages) {
  PrintIntoPdf pdf(dir_ / "printed.pdf");
  // Print streams are OEM text.
  TPreviewWindow* window = PreviewText(
      {os::AnsiToOem("Первая страница"), os::AnsiToOem("\fВторая страница")}, "Просмотр");
  EXPECT_EQ(window->Frame->JvPreviewDoc1->GetPageCount(), 2);
  window->Frame->BtPrint->Click();
  const std::string info = testsupport::ProgramOutput({"pdfinfo", dir_ / "printed.pdf"});
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 2);
  const std::string text = testsupport::ProgramOutput({"pdftotext", dir_ / "printed.pdf", "-"});
  EXPECT_NE(os::Utf8ToCp1251(text).find("Вторая страница"), std::string::npos) << text;
  // Cancelling the file dialog prints nothing.
  std::filesystem::remove(PrintIntoPdf::named);
  OpenSaveDialogProc = nullptr;
  window->Frame->BtPrint->Click();
  EXPECT_FALSE(std::filesystem::exists(PrintIntoPdf::named));
  FreeObject(window);
}

TEST_F(PreviewDocForm, APrintThatCannotBeginSaysWhyInABox) {
  // The PDF file named lies in a folder that is not there, so the printer
  // cannot open its output.
  PrintIntoPdf pdf(dir_ / "нет такой папки/printed.pdf");
  TPreviewWindow* window = PreviewText({os::AnsiToOem("Страница")}, "Просмотр");
  {
    ShownMessages shown;
    // Pressed as the user presses it, so the failure takes the program's
    // own way to the user.
    auto* button = qobject_cast<QAbstractButton*>(window->Frame->BtPrint->Widget());
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(ShownMessages::texts.size(), 1u);
    EXPECT_EQ(ShownMessages::texts[0], Format(_SCannotPrintToFile, PrintIntoPdf::named.c_str()));
  }
  // Nothing is left half begun: a good file prints afterwards.
  PrintIntoPdf::named = dir_ / "printed.pdf";
  window->Frame->BtPrint->Click();
  EXPECT_TRUE(std::filesystem::exists(PrintIntoPdf::named));
  FreeObject(window);
}

class PreviewOnDesktops : public PreviewDocForm, protected TabbedDesktopsHost {};

TEST_F(PreviewOnDesktops, AResultWindowGoesOnTheCurrentDesktop) {
  OpenDesktops();
  TPreviewWindow* window = PreviewText({os::AnsiToOem("Строка")}, "Просмотр");
  EXPECT_TRUE(IsPlacedOnDesktop(window));
  FreeObject(window);
  CloseDesktops();
}

TEST_F(PreviewDocForm, ALandscapeReportTurnsItsFirstPage) {
  TPreviewDocForm frame(nullptr);
  auto* adapter = new TTxtPreviewAdapter;
  frame.SetAdapter(adapter);
  adapter->PreparePreview({os::AnsiToOem("#LND#1#Альбомная страница")}, tPreviewParams{});
  // The page turned before anything was drawn on it: made again, once.
  ASSERT_EQ(frame.JvPreviewDoc1->GetPageCount(), 1);
  const TJvDeviceInfo& device = *frame.JvPreviewDoc1->DeviceInfo();
  EXPECT_GT(device.PhysicalWidth, device.PhysicalHeight);
  const QRect page = frame.JvPreviewDoc1->GetPage(0)->boundingRect();
  EXPECT_GT(page.width(), page.height());
}

TEST_F(PreviewDocForm, PageHeightFromTheVerticalResolution) {
  TJvDeviceInfo device;
  device.LogPixelsX = 300;
  device.LogPixelsY = 600;
  device.PageWidth = 2400;
  device.PageHeight = 6562;
  TCanvas canvas;
  tExtCanvasRender render(&canvas, &device);
  int32_t w = 0, h = 0;
  render.GetSize(w, h);
  EXPECT_EQ(w, 203);
  EXPECT_EQ(h, 277);
  render.GetResolution(w, h);
  EXPECT_EQ(h, 600);
}

TEST_F(PreviewDocForm, EditFallsBackToOpen) {
  std::vector<std::string> verbs;
  ShellVerbProc = [&](const std::string& verb, const std::string&) {
    verbs.push_back(verb);
    return verb == "open" ? 0 : 38;
  };
  EditOrOpenFile("/tmp/result.rtf", true, "");
  EXPECT_EQ(verbs, (std::vector<std::string>{"edit", "open"}));
  ShellVerbProc = [&](const std::string&, const std::string&) { return 2; };
  try {
    EditOrOpenFile("/tmp/result.rtf", false, "Не открылось");
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message().rfind("Не открылось\r", 0), 0u) << e.Message();
  }
  ShellVerbProc = nullptr;
}

}  // namespace
