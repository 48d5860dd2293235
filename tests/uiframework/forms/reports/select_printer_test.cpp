// Choosing a printer: none is an error, one needs no window, several are
// offered in the list window (drawn off screen to a PNG), which opens on the
// current printer.
#include "uiframework/forms/reports/select_printer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

class SelectPrinterTest : public WidgetsTest {
 protected:
  void TearDown() override { PrinterNamesProc = nullptr; }
};

std::string shot;

// Draws the list window to the PNG, then presses Button.
void AnswerTheWindow(const QString& button) {
  QTimer::singleShot(0, [button] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->windowTitle() != QString::fromUtf16(u"Выбрать принтер")) continue;
      w->grab().save(QString::fromStdString(shot));
      for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (b->text() == button) b->click();
      }
    }
  });
}

TEST_F(SelectPrinterTest, NoneOneOrAChoice) {
  TempDir dir;
  shot = dir.path() + "/select_printer.png";
  PrinterNamesProc = [] { return std::vector<std::string>{}; };
  EXPECT_EQ(ErrorText([] { SelectPrinterName(""); }), _SNoPrinters);
  PrinterNamesProc = [] { return std::vector<std::string>{"Ресепшн"}; };
  EXPECT_EQ(SelectPrinterName(""), "Ресепшн");  // no window: nothing would answer it
  PrinterNamesProc = [] { return std::vector<std::string>{"Бухгалтерия", "Ресепшн", "Склад"}; };
  AnswerTheWindow(QString::fromUtf16(u"Выбрать"));
  EXPECT_EQ(SelectPrinterName("Ресепшн"), "Ресепшн");
  EXPECT_GT(QImage(QString::fromStdString(shot)).width(), 0);
  AnswerTheWindow(QString::fromUtf16(u"Отменить"));
  EXPECT_THROW(SelectPrinterName("Ресепшн"), EAbort);
}

}  // namespace
