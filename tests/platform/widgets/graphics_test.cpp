/*
 * Paints into a memory image and a PDF file and checks the outcome from outside, by pixels and by
 * raw bytes. A canvas needs a device before it can paint. A printer needs BeginDoc before NewPage
 * and refuses a second BeginDoc while the document is open.
 */
#include "platform/widgets/graphics.h"

#include <QImage>
#include <fstream>
#include <iterator>

#include "platform/widgets/printers.h"
#include "tests/support/temp_dir.h"
#include "widgets_fixture.h"

class GraphicsTest : public WidgetsTest {};

TEST_F(GraphicsTest, TheCanvasPaintsShapesAndCyrillicText) {
  QImage image(200, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner scope ends the canvas before the pixels are read.
    TCanvas canvas(&image);
    canvas.Brush()->SetColor(clRed);
    canvas.Pen()->SetColor(clRed);
    canvas.Rectangle(0, 0, 10, 10);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Font()->SetSize(14);
    canvas.TextOut(20, 10, "Счёт №7");
    EXPECT_GT(canvas.TextWidth("Счёт №7"), canvas.TextWidth("Счёт"));
    EXPECT_GT(canvas.TextHeight("Ж"), 10);
  }
  EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 255, 255));  // right and bottom excluded
  // Counts dark pixels instead of comparing shapes, since glyphs differ with the installed fonts.
  int inked = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 20; x < 200; ++x) inked += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(inked, 20);
}

TEST_F(GraphicsTest, ACanvasWithoutADeviceRefusesToPaint) {
  TCanvas canvas;
  EXPECT_THROW(canvas.TextOut(0, 0, "x"), EInvalidOperation);
}

TEST_F(GraphicsTest, ThePrinterWritesItsPagesToAPdf) {
  TempDir dir;
  TPrinter printer;
  printer.SetFileName(dir / "счёт.pdf");
  printer.SetTitle("Счёт");
  EXPECT_THROW(printer.NewPage(), EPrinter);
  printer.BeginDoc();
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  EXPECT_GT(printer.PageWidth(), 1000);
  printer.Canvas()->TextOut(100, 100, "Гостиница");
  printer.NewPage();
  printer.Canvas()->TextOut(100, 100, "Страница 2");
  EXPECT_EQ(printer.PageNumber(), 2);
  printer.EndDoc();
  // The name in 1251 became UTF-8 on disk.
  std::ifstream in(dir / reinterpret_cast<const char*>(u8"счёт.pdf"), std::ios::binary);
  std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // BeginDoc opens page 1 and the single NewPage adds page 2; the page tree of a PDF names this
  // total.
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
}
