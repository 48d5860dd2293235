// Cells of the banded model on an image: merged and crossed shared cells,
// frames, tiled pictures, heights and printing by pages, a damaged picture
// in a template, and a three-band report drawn to a PNG.
#include "uiframework/forms/reports/banded/ar_cell_paint.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/widgets/graphic.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/reports/banded/ar_graphics.h"
#include "uiframework/forms/reports/banded/ar_text.h"

namespace {

// A BMP file of W x H pixels in one colour.
std::string Bitmap(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

struct ARCellPaint : WidgetsTest {
  QImage image{500, 200, QImage::Format_RGB32};
  TCanvas canvas{&image};
  void SetUp() override {
    InstallBandedGridDrawing(true);
    image.fill(Qt::white);
  }
  void TearDown() override { InstallBandedGridDrawing(false); }

  // Paints every cell of the report where the grid would: the cell's left,
  // its band's top, and down to MaxHeight for a cell that others continue.
  void PaintReport(TARRep& rep) {
    const TRect all{0, 0, image.width(), image.height()};
    for (int32_t b = 0; b < rep.BandCount(); ++b) {
      TARBand* band = rep.GetBand(b);
      for (int32_t c = 0; c < band->CellCount(); ++c) {
        TARCell* cell = band->GetCell(c);
        if (cell->GetInUse()) continue;  // drawn with its top cell
        const int32_t left = band->GetLefts(c);
        const int32_t bottom =
            band->Top() + (cell->GetBottomBand() != band ? rep.MaxHeight(band) : band->Height());
        PaintCell(*cell, canvas, TRect{left, band->Top(), left + cell->Width(), bottom}, all,
                  scsSelected, fcsRect);
      }
    }
    canvas.Release();
  }
};

TEST_F(ARCellPaint, SharedCellsMergeOrCross) {
  TARRep rep;
  while (rep.BandCount() > 3) rep.DeleteBand(3);
  for (int32_t b = 0; b < 3; ++b) rep.GetBand(b)->SetHeight(50);
  for (int32_t b = 0; b < 3; ++b)
    for (int32_t c = 0; c < 4; ++c) rep.GetCell(b, c)->SetValue("");
  rep.GetCell(0, 1)->SetColor(0x00FF00);  // green, merged over bands 0 and 1
  rep.GetCell(1, 1)->SetShared(true);
  rep.GetCell(2, 3)->SetShared(true);  // its cell above is of another width
  rep.GetCell(1, 3)->SetWidth(90);
  PaintReport(rep);
  // The merged cell is green down through band 1, with no frame line
  // between the two bands.
  EXPECT_EQ(QColor(image.pixel(150, 50)), QColor(Qt::green));
  EXPECT_EQ(QColor(image.pixel(150, 90)), QColor(Qt::green));
  EXPECT_EQ(QColor(image.pixel(150, 125)), QColor(Qt::white));
  // The crossed cell: its diagonals run through its middle.
  EXPECT_TRUE(Inked(image, QRect(345, 120, 10, 10)));
}

TEST_F(ARCellPaint, FramesAreStripsOfTheirWidthAndColour) {
  TARCell cell;
  cell.SetValue("");
  cell.SetFrameStyle(FrameSide(frLeft) | FrameSide(frBottom));
  cell.SetFrameWidths(frLeft, 4);
  cell.SetFrameColors(frLeft, 0x0000FF);  // red
  PaintFrames(cell, canvas, TRect{10, 10, 110, 60});
  canvas.Release();
  EXPECT_EQ(QColor(image.pixel(13, 30)), QColor(Qt::red));
  EXPECT_EQ(QColor(image.pixel(14, 30)), QColor(Qt::white));
  EXPECT_EQ(QColor(image.pixel(60, 59)), QColor(Qt::black));
  EXPECT_EQ(QColor(image.pixel(60, 10)), QColor(Qt::white));
  EXPECT_EQ(QColor(image.pixel(109, 30)), QColor(Qt::white));
}

TEST_F(ARCellPaint, OnePixelPicturesTileWithoutEnd) {
  struct Case {
    int w, h;
  } cases[] = {{1, 1}, {1, 5}, {5, 1}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    image.fill(Qt::white);
    TARCell cell;
    cell.SetTile(true);
    TARPicture picture;
    picture.LoadFromBytes(Bitmap(c.w, c.h, Qt::blue));
    ASSERT_EQ(picture.Width(), c.w);
    PaintGraphic(cell, picture, canvas, TRect{20, 20, 60, 60});
    canvas.Release();
    EXPECT_EQ(QColor(image.pixel(59, 59)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(60, 60)), QColor(Qt::white));  // cut at the cell
  }
}

TEST_F(ARCellPaint, HeightAndPrintingByPages) {
  TARCell cell;
  cell.SetValue("a\r\nb\r\nc\r\nd");
  canvas.Font()->SetName(cell.FontName());
  canvas.Font()->SetSize(cell.FontSize());
  const int32_t line = canvas.TextHeight("a") + 1;
  EXPECT_EQ(CellHeight(cell, canvas), 4 * line + 2 + 2);
  TARPicture tall;
  tall.LoadFromBytes(Bitmap(10, 300, Qt::blue));
  cell.SetPicture(&tall);
  EXPECT_EQ(CellHeight(cell, canvas), 300);
  cell.PrintedHeight = 120;
  EXPECT_EQ(CellHeight(cell, canvas), 180);

  cell.PreparePrint();
  const TRect rect{0, 150, 100, 450};
  EXPECT_EQ(ContinuePrint(cell, canvas, rect, TRect{0, 150, 500, 200}), 200);
  EXPECT_EQ(cell.PrintedHeight, 50);
  EXPECT_EQ(ContinuePrint(cell, canvas, TRect{0, 0, 100, 300}, TRect{0, 0, 500, 100}), 100);
  EXPECT_EQ(cell.PrintedHeight, 150);
  canvas.Release();
}

TEST_F(ARCellPaint, DamagedPicturesInATemplateRaiseTheGraphicError) {
  TARPicture good;
  good.LoadFromBytes(Bitmap(4, 4, Qt::red));
  const std::string hex = GraphicToString(good);
  struct Case {
    std::string picture;
    bool raises;
  } cases[] = {
      {hex.substr(0, 20), true},     // the header cut short
      {"00" + hex.substr(2), true},  // no bitmap signature
      {"ZZ", false},                 // no bytes at all: no picture
  };
  TARRep rep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture.substr(0, 8));
    TStringList lines;
    for (const char* line : {"BAND", "NAME=pictures", "CELL", "PICTURETYPE=BITMAP"})
      lines.Add(line);
    lines.Add("PICTURE=" + c.picture);
    for (const char* line : {"ENDCELL", "ENDBAND"}) lines.Add(line);
    if (c.raises) {
      EXPECT_THROW(rep.SetARTemplate(&lines), EInvalidGraphic);
    } else {
      rep.SetARTemplate(&lines);
      ASSERT_EQ(rep.BandCount(), 1);
      EXPECT_FALSE(rep.GetCell(0, 0)->HasGraphic());
    }
    // The report's update ended either way.
    EXPECT_FALSE(rep.InUpdate());
  }
  TStringList lines;
  for (const std::string& line :
       {std::string("BAND"), std::string("CELL"), std::string("PICTURETYPE=BITMAP"),
        "PICTURE=" + hex, std::string("ENDCELL"), std::string("ENDBAND")})
    lines.Add(line);
  rep.SetARTemplate(&lines);
  ASSERT_EQ(rep.BandCount(), 1);
  EXPECT_EQ(rep.GetCell(0, 0)->Picture()->Width(), 4);
}

// Three bands drawn by the cell painter, to look at: a title merged over
// two bands, a rotated column, frames in colours, a crossed cell, a tiled
// cell and a selected and a focused cell.
TEST_F(ARCellPaint, ThreeBandReportRendersToAPicture) {
  TARRep rep;
  rep.DeleteAll();
  for (int i = 0; i < 3; ++i) rep.NewBand();
  rep.GetBand(0)->SetHeight(40);
  rep.GetBand(1)->SetHeight(40);
  rep.GetBand(2)->SetHeight(60);
  TARCell* title = rep.GetCell(0, 0);
  title->SetValue("Итого по гостинице");
  title->SetFontStyle(kARBold);
  title->SetVAlign(avCenter);
  title->SetColor(0xE0F0FF);
  rep.GetCell(1, 0)->SetShared(true);
  TARCell* turned = rep.GetCell(0, 1);
  turned->SetValue("Этаж\r\nКомната");
  turned->SetTextAngle(90);
  TARCell* framed = rep.GetCell(0, 2);
  framed->SetFrameWidth(3);
  framed->SetFrameColors(frLeft, 0x0000FF);
  framed->SetFrameColors(frTop, 0xFF0000);
  framed->SetHAlign(ahRight);
  framed->SetValue("Сумма\r\n12 500,00");
  rep.GetCell(1, 2)->SetSelected(true);
  rep.GetCell(1, 3)->SetFocused(true);
  rep.GetCell(2, 1)->SetShared(true);
  rep.GetCell(1, 1)->SetWidth(80);
  TARCell* tiled = rep.GetCell(2, 3);
  tiled->SetTile(true);
  TARPicture dot;
  dot.LoadFromBytes(Bitmap(7, 7, QColor(255, 200, 0)));
  tiled->SetPicture(&dot);
  tiled->SetValue("");
  PaintReport(rep);

  TempDir dir;
  const std::string png = dir / "three_bands.png";
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  // Placement: the title's colour through both bands, text ink in the
  // rotated cell, a red left line on the framed cell, the tiled picture.
  EXPECT_EQ(QColor(image.pixel(5, 60)), QColor(0xFF, 0xF0, 0xE0));
  EXPECT_TRUE(Inked(image, QRect(102, 3, 96, 35)));
  EXPECT_EQ(QColor(image.pixel(201, 20)), QColor(Qt::red));
  EXPECT_EQ(QColor(image.pixel(320, 120)), QColor(255, 200, 0));
}

}  // namespace
