// A report printed through the printer renderer into a PDF, turned into a
// picture with pdftoppm: the text must be there, on the lines the markup
// gives it. The pages are pictures in the test's own folder ("page-1.png",
// "page-2.png").
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPrinter>

#include "lib/markup/print_parser.h"
#include "lib/render/canvas_render.h"
#include "platform/os/codepage.h"
#include "tests/lib/render/print_fixture.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/temp_dir.h"

namespace {

using PrinterPdfTest = PrintTest;

// Rows of the picture that hold dark pixels, as runs [first, last].
std::vector<std::pair<int, int>> InkedBands(const QImage& page) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < page.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < page.width() && !ink; ++x) ink = qGray(page.pixel(x, y)) < 128;
    if (!ink) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.emplace_back(y, y);
  }
  return bands;
}

TEST_F(PrinterPdfTest, AReportPrintsItsLinesIntoThePdf) {
  TempDir dir;
  TPrinter printer;
  printer.SetFileName(dir / "report.pdf");
  printer.SetTitle("Отчёт");
  printer.BeginDoc();
  std::string report = os::AnsiToOem(
                           "#DBL#Гостиница \"Кало\"#CDB#\r\n"
                           "\r\n"
                           "Гость: Иванов Пётр Сергеевич\r\n"
                           "#DWD#Номер 12#CDW#   #ITL#с 01.12 по 05.12#CIT#\r\n"
                           "#FNT#DejaVu Serif,14#Итого к оплате: 12 500,00#FNT##\r\n") +
                       "\xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xBF\r\n"
                       "\xB3" +
                       os::AnsiToOem("Дата") + "\xB3" + os::AnsiToOem("Сумм") +
                       "\xB3\r\n"
                       "\xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xD9\r\n"
                       "#FFD#" +
                       os::AnsiToOem("Вторая страница");
  {
    TPrintParser parser(new tPrinterCanvasRender(&printer));
    int pages = 1;
    while (!parser.Print(report)) {
      printer.NewPage();
      ++pages;
    }
    EXPECT_EQ(2, pages);
  }
  printer.EndDoc();

  ASSERT_TRUE(PdfToPng(dir / "report.pdf", dir / "page", 100));
  QImage first(QString::fromStdString(dir / "page-1.png"));
  QImage second(QString::fromStdString(dir / "page-2.png"));
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());

  // Line k has its baseline k/6 inch below the printable top: every line but
  // the empty second one has ink just above its baseline.
  double top = printer.QtPrinter()->pageLayout().paintRectPixels(100).top();
  for (int k = 1; k <= 8; ++k) {
    int base = static_cast<int>(top + k * 100.0 / 6);
    bool ink = false;
    for (int y = base - 8; y < base && !ink; ++y)
      for (int x = 0; x < first.width() && !ink; ++x) ink = qGray(first.pixel(x, y)) < 128;
    EXPECT_EQ(k != 2, ink) << "line " << k;
  }
  EXPECT_EQ(1u, InkedBands(second).size());
}

}  // namespace
