/*
 * Draws through the canvas renderer into a picture in memory and examines the result. Font tests
 * compare the chosen sizes with values worked out for 300 dots per inch, and drawing tests look
 * for the box that holds the ink. The pixel checks use bounds rather than exact shapes, since
 * glyphs differ between fonts.
 */
#include "lib/render/canvas_render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "tests/lib/render/print_fixture.h"

namespace {

// A white picture of 300 dots per inch to draw on.
class CanvasRenderTest : public PrintTest {
 protected:
  CanvasRenderTest() : image(600, 400, QImage::Format_RGB32), canvas(&image), render(&canvas) {
    // Qt takes dots per metre: 300 / 0.0254 is about 11811.
    image.setDotsPerMeterX(11811);  // 300 dots per inch
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    font.ResX = font.ResY = 300;
    font.Color = clBlack;
  }
  // The rows [top, bottom] and columns [left, right] that hold ink.
  TRect Ink() {
    // The canvas has to let go of the picture before its pixels are read.
    canvas.Release();
    // Starts inside out, so the first dark pixel sets all four sides; a blank picture keeps Right
    // below Left.
    TRect r{image.width(), image.height(), -1, -1};
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x);
          r.Bottom = std::max(r.Bottom, y);
        }
    return r;
  }

  // The order matters: the canvas is built on the picture and the renderer on the canvas, and they
  // are destroyed in reverse.
  QImage image;
  TCanvas canvas;
  tCanvasRender render;
  tFontInfo font;
};

TEST_F(CanvasRenderTest, ResolutionAndSizeComeFromTheDevice) {
  int32_t x, y;
  render.GetResolution(x, y);
  EXPECT_EQ(300, x);
  EXPECT_EQ(300, y);
  render.Scale = 0.5;
  render.GetResolution(x, y);
  // Scale changes the reported resolution, but not the size in pixels checked next.
  EXPECT_EQ(150, x);
  render.GetPixSize(x, y);
  EXPECT_EQ(600, x);
  EXPECT_EQ(400, y);
  render.SetInterLine(unPoint, 50);
  // 50 dots at the scaled resolution of 150 make a third of an inch.
  EXPECT_NEAR(1.0 / 3, render.GetInterLine(unInch), 1e-9);
  EXPECT_EQ(bsClear, canvas.Brush()->Style());
}

TEST_F(CanvasRenderTest, LinePrinterTextSitsOnItsBaselineAndPitch) {
  render.SelectFont(&font, chLetter);
  // 300 / 8 = 37.5, cut to 37. The minus sign asks for a character height rather than a cell
  // height.
  EXPECT_EQ(-37, render.GetFont().Height);
  EXPECT_EQ(-30, render.GetFont().Width);
  EXPECT_EQ(kDefaultPrintFont, render.GetFont().Name);
  // Ten characters at a pitch of 30 dots, whatever the glyphs' own widths.
  EXPECT_EQ(300, render.TextWidth("0123456789"));
  render.TextOut(100, 200, "HH", 1.0);
  TRect ink = Ink();
  EXPECT_LE(ink.Bottom, 200);    // nothing below the baseline for capitals
  EXPECT_GE(ink.Top, 200 - 37);  // nor above the character height
  EXPECT_GE(ink.Left, 100);
  EXPECT_GT(ink.Right, 130);  // the second character one pitch further
  EXPECT_LT(ink.Right, 160);
}

TEST_F(CanvasRenderTest, ScalableFontsAreMeasuredOnTheDevice) {
  font.Include(styScalable);
  font.PointSize = 10;
  render.SelectFont(&font, chLetter);
  EXPECT_EQ(-41, render.GetFont().Height);  // 41.67 dots
  // A width of 0 leaves the font its natural proportions.
  EXPECT_EQ(0, render.GetFont().Width);
  int32_t one = render.TextWidth("W");
  EXPECT_GT(one, 15);
  // Allows for a rounding error of one dot per character.
  EXPECT_NEAR(10 * one, render.TextWidth("WWWWWWWWWW"), 10);
  tTextMetric metric;
  render.TextMetrics(metric);
  EXPECT_GE(metric.Height, 41);
}

TEST_F(CanvasRenderTest, PseudoGraphicsAreTallerAndJoin) {
  render.SelectFont(&font, chGraph);
  // 300 / 6 = 50 is a full line at six lines per inch, so vertical strokes meet; the width is one
  // dot over the pitch of 30.
  EXPECT_EQ(-50, render.GetFont().Height);
  EXPECT_EQ(-31, render.GetFont().Width);
  render.TextOut(0, 200, "\xC4\xC4\xC4\xC4", 1.0);  // four horizontal lines
  TRect ink = Ink();
  EXPECT_LE(ink.Left, 1);
  EXPECT_GE(ink.Right, 118);  // joined across the four cells of 30 dots
}

TEST_F(CanvasRenderTest, AMissingFontIsReportedAtSelect) {
  // An unknown name must raise an error, not fall back to another font.
  font.FontName = "Нет такого шрифта";
  try {
    render.SelectFont(&font, chLetter);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ("Шрифт \"Нет такого шрифта\" не установлен в системе.", e.Message());
  }
}

TEST_F(CanvasRenderTest, Angle180DrawsUpsideDown) {
  // Stretched to 100 dots, each source pixel covers 50, so the black row fills one half of the
  // square.
  QImage half(2, 2, QImage::Format_RGB888);
  half.fill(Qt::white);
  half.setPixel(0, 0, qRgb(0, 0, 0));
  half.setPixel(1, 0, qRgb(0, 0, 0));  // the top row black
  TBitmap bitmap;
  bitmap.SetImage(half);
  render.StretchDraw(TRect{0, 0, 100, 100}, bitmap, 180);
  TRect ink = Ink();
  EXPECT_GE(ink.Top, 50);  // the black row is now at the bottom
  // Wiped so that the ink of the first drawing is not counted in the second.
  image.fill(Qt::white);
  render.StretchDraw(TRect{0, 0, 100, 100}, bitmap, 90);  // other angles: unrotated
  ink = Ink();
  EXPECT_EQ(0, ink.Top);
  EXPECT_LT(ink.Bottom, 50);
}

TEST_F(CanvasRenderTest, OrientationIsTold) {
  struct Watcher {
    // Starts with the other value, so that a missing call shows up.
    TPrinterOrientation told = poPortrait;
    void Changed(TObject*, TPrinterOrientation o) { told = o; }
  } watcher;
  render.OnChangeOrientation = tChangeOrientationEvent::Bind<&Watcher::Changed>(&watcher);
  render.SetOrientation(poLandscape);
  EXPECT_EQ(poLandscape, watcher.told);
  EXPECT_EQ(poLandscape, render.GetOrientation());
}

}  // namespace
