// Choosing a printer: the system's printers and "PDF"; with none installed
// "PDF" is taken without a window, otherwise the choices are offered in the
// list window (drawn off screen to a PNG), which opens on the current
// choice. "PDF" asks for the file in the save dialog; a cancel anywhere
// leaves the printer as it was.
#include "uiframework/forms/reports/select_printer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "platform/widgets/printers.h"
#include "platform/widgets/qt_text.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

TOpenSaveDialog asked;  // what the last save dialog was told
std::string answer;     // its answer; empty: cancelled

class SelectPrinterTest : public WidgetsTest {
 protected:
  void SetUp() override {
    saved_ = OpenSaveDialogProc;
    OpenSaveDialogProc = [](TOpenSaveDialog& Dialog) {
      asked = Dialog;
      if (answer.empty()) return false;
      Dialog.FileName = answer;
      return true;
    };
  }
  void TearDown() override {
    PrinterNamesProc = nullptr;
    OpenSaveDialogProc = saved_;
  }
  TOpenSaveDialogProc saved_ = nullptr;
};

std::string shot;
std::vector<std::string> offered;

// Draws the list window to the PNG, notes its lines (the current one
// marked), moves to the line Row when given, then presses Button.
void AnswerTheWindow(const QString& button, int Row = -1) {
  QTimer::singleShot(0, [button, Row] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->windowTitle() != QString::fromUtf16(u"Выбрать принтер")) continue;
      w->grab().save(QString::fromStdString(shot));
      offered.clear();
      for (QListWidget* list : w->findChildren<QListWidget*>()) {
        for (int i = 0; i < list->count(); ++i)
          offered.push_back(FromQString(list->item(i)->text()) +
                            (list->currentRow() == i ? " *" : ""));
        if (Row >= 0) list->setCurrentRow(Row);
      }
      for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (b->text() == button) b->click();
      }
    }
  });
}

TEST_F(SelectPrinterTest, TheSystemsPrintersAndPdf) {
  TempDir dir;
  shot = dir.path() + "/select_printer.png";
  PrinterNamesProc = [] { return std::vector<std::string>{}; };
  EXPECT_EQ(SelectPrinterName(""), kPdfPrinterChoice);  // no window: nothing would answer it
  PrinterNamesProc = [] { return std::vector<std::string>{"Бухгалтерия", "Ресепшн"}; };
  EXPECT_EQ(PrinterChoices(), (std::vector<std::string>{"Бухгалтерия", "Ресепшн", "PDF"}));
  AnswerTheWindow(QString::fromUtf16(u"Выбрать"));
  EXPECT_EQ(SelectPrinterName("Ресепшн"), "Ресепшн");
  EXPECT_EQ(offered, (std::vector<std::string>{"Бухгалтерия", "Ресепшн *", "PDF"}));
  EXPECT_GT(QImage(QString::fromStdString(shot)).width(), 0);
  AnswerTheWindow(QString::fromUtf16(u"Отменить"));
  EXPECT_THROW(SelectPrinterName("Ресепшн"), EAbort);
}

TEST_F(SelectPrinterTest, PdfPrintsIntoTheFileTheUserNames) {
  TempDir dir;
  PrinterNamesProc = [] { return std::vector<std::string>{}; };
  TPrinter printer;
  answer = dir / "гости.pdf";
  SelectPrinter(&printer);
  EXPECT_EQ(printer.FileName(), answer);
  EXPECT_TRUE(asked.Save);
  EXPECT_TRUE(asked.OverwritePrompt);
  EXPECT_EQ(asked.DefaultExt, ".pdf");
  EXPECT_EQ(asked.Title, _SPdfFileDialogTitle);
  EXPECT_EQ(asked.FileName, "") << "a printer without a file starts with no name";

  // The next print offers the file chosen before; a cancel keeps it.
  answer.clear();
  EXPECT_THROW(SelectPrinter(&printer), EAbort);
  EXPECT_EQ(asked.FileName, dir / "гости.pdf");
  EXPECT_EQ(printer.FileName(), dir / "гости.pdf");

  // A system printer chosen in the list prints on it, no longer into the file.
  PrinterNamesProc = [] { return std::vector<std::string>{"Ресепшн"}; };
  shot = dir / "select_printer.png";
  AnswerTheWindow(QString::fromUtf16(u"Выбрать"), 0);
  SelectPrinter(&printer);
  EXPECT_EQ(offered, (std::vector<std::string>{"Ресепшн", "PDF *"}));
  EXPECT_EQ(printer.FileName(), "");
}

}  // namespace
