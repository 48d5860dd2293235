// The page printer target: the printer is chosen (with no printer installed
// "PDF", no window; the save dialog keeps the printer's file), the report's
// text prints on its pages (the PDF file read back by pdftotext), and a
// cancel early in the export aborts the job.
#include "uiframework/forms/reports/printer_export.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "platform/os/codepage.h"
#include "platform/widgets/printers.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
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
  TempDir dir_;
};

TEST_F(PrinterExportTest, TextPrintsOnThePagesOfTheChosenPrinter) {
  TPrinter printer;
  printer.SetFileName(dir_.path() + "/out.pdf");
  {
    tLazerPrinterExport e(&printer);
    ASSERT_TRUE(e.PrepareForImport(nullptr));
    EXPECT_TRUE(e.Import(os::AnsiToOem("Гость Иванов"), true));
    EXPECT_TRUE(e.Import(os::AnsiToOem("#FFD#Вторая страница"), true));
    e.CloseImport(nullptr);
    EXPECT_TRUE(e.Complete);
  }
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

}  // namespace
