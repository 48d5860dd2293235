// The page printer target: the printer is chosen (with no printer installed
// "PDF", no window; the save dialog keeps the printer's file), the report's
// text prints on its pages (the PDF file read back by pdftotext), the form
// feed that closes a report opens no empty page, and a
// cancel early in the export aborts the job.
#include "uiframework/forms/reports/printer_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <functional>

#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/widgets/printers.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/reports/demo_guest_list_stream.h"
#include "uiframework/forms/reports/select_printer.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

class PrinterExportTest : public WidgetsTest {
 protected:
  void SetUp() override {
    PrinterNamesProc = [] { return std::vector<std::string>{}; };
    saved_ = OpenSaveDialogProc;
    OpenSaveDialogProc = [](TOpenSaveDialog&) { return true; };
  }
  void TearDown() override {
    PrinterNamesProc = nullptr;
    OpenSaveDialogProc = saved_;
  }
  TOpenSaveDialogProc saved_ = nullptr;
  // A job on the PDF printer Pdf (in the test's folder): Feed hands the
  // export its text between preparing and closing it.
  void PrintToPdf(const std::string& Pdf, const std::function<void(tLazerPrinterExport&)>& Feed) {
    TPrinter printer;
    printer.SetFileName(dir_.path() + "/" + Pdf);
    tLazerPrinterExport e(&printer);
    ASSERT_TRUE(e.PrepareForImport(nullptr));
    Feed(e);
    e.CloseImport(nullptr);
  }
  TempDir dir_;
};

TEST_F(PrinterExportTest, TextPrintsOnThePagesOfTheChosenPrinter) {
  PrintToPdf("out.pdf", [](tLazerPrinterExport& e) {
    EXPECT_TRUE(e.Import(os::AnsiToOem("Гость Иванов"), true));
    EXPECT_TRUE(e.Import(os::AnsiToOem("#FFD#Вторая страница"), true));
    EXPECT_TRUE(e.Complete);
  });
  QProcess text;
  text.start(QStringLiteral("pdftotext"),
             {QString::fromStdString(dir_.path() + "/out.pdf"), QStringLiteral("-")});
  text.waitForFinished(30000);
  const QString shown = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(shown.contains(QString::fromUtf16(u"Гость Иванов"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromUtf16(u"Вторая страница"))) << shown.toStdString();
}

TEST_F(PrinterExportTest, ACancelAbortsTheJob) {
  TPrinter printer;
  printer.SetFileName(dir_.path() + "/cancelled.pdf");
  tLazerPrinterExport e(&printer);
  ASSERT_TRUE(e.PrepareForImport(nullptr));
  EXPECT_TRUE(e.Import("first"));
  InstallEventHandler(&e, kEvExportUpdate, ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TEvent_ExportUpdate*>(event.Data)->Cancel = true;
  }));
  EXPECT_FALSE(e.UpDate(0.3));
  EXPECT_FALSE(e.Complete);
  EXPECT_FALSE(printer.Printing());
  e.CloseImport(nullptr);
}

// The mean grey (0 black, 255 white) of each page of a PDF file, as poppler
// renders it.
std::vector<double> PageGreys(const std::string& Pdf, const std::string& Folder) {
  QProcess render;
  render.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("20"),
                QString::fromStdString(Pdf), QString::fromStdString(Folder + "/page")});
  render.waitForFinished(60000);
  std::vector<double> greys;
  QDir dir(QString::fromStdString(Folder));
  for (const QString& name :
       dir.entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name)) {
    const QImage page(dir.filePath(name));
    double sum = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) sum += qGray(page.pixel(x, y));
    greys.push_back(page.isNull() ? 255 : sum / (double(page.width()) * page.height()));
  }
  return greys;
}

// The demo guest list ends with a form feed: it closes the second page and
// opens no third.
TEST_F(PrinterExportTest, TheLastFormFeedOfAReportMakesNoEmptyPage) {
  PrintToPdf("list.pdf", [](tLazerPrinterExport& e) {
    const std::string rpt = DemoGuestListStream();
    TMemoryStream stream;
    stream.WriteBuffer(rpt.data(), static_cast<int32_t>(rpt.size()));
    EXPECT_TRUE(e.ImportStream(&stream));
  });
  const std::vector<double> greys = PageGreys(dir_.path() + "/list.pdf", dir_.path());
  ASSERT_EQ(greys.size(), 2u);
  for (double grey : greys) EXPECT_LT(grey, 254.5) << "a white page";
}

}  // namespace
