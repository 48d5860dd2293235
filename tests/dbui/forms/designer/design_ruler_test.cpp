// The designer's rulers drawn at a known zero and scroll: the centimetre,
// half and millimetre marks where they belong, the numbers, the cursor's
// mark, along both orientations.
#include "dbui/forms/designer/design_ruler.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/widgets/reportpack/frx_engine.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/window_shot.h"

namespace {

class DesignRulerTest : public WidgetsTest {};

bool Dark(QRgb c) { return qRed(c) < 120 && qGreen(c) < 120 && qBlue(c) < 120; }
bool Red(QRgb c) { return qRed(c) > 180 && qGreen(c) < 60 && qBlue(c) < 60; }

TEST_F(DesignRulerTest, MarksStandAtTheZeroLessTheScrolledPixels) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    tDesignRuler ruler;
    ruler.SetVertical(vertical);
    ruler.SetBounds(0, 0, vertical ? tDesignRuler::kThickness : 300,
                    vertical ? 300 : tDesignRuler::kThickness);
    ruler.SetOffset(30);
    ruler.SetStart(10);
    ruler.SetPosition(2.5);
    QImage image(ruler.Width(), ruler.Height(), QImage::Format_RGB32);
    {
      QPainter p(&image);
      ruler.PaintOn(p);
    }
    // Along the ruler at Along, Depth pixels in from its outer edge.
    auto at = [&](double along, int depth) {
      int a = int(std::lround(along));
      return vertical ? image.pixel(depth, a) : image.pixel(a, depth);
    };
    const int inner = tDesignRuler::kThickness - 2;
    EXPECT_DOUBLE_EQ(ruler.PixelOf(1), 20 + kFrxPixelsPerCm);
    // The zero and each centimetre cross the ruler; half-centimetres and
    // millimetres reach in only part of the way.
    for (double cm : {0.0, 1.0, 3.0}) {
      EXPECT_TRUE(Dark(at(ruler.PixelOf(cm), 1))) << cm;
      EXPECT_TRUE(Dark(at(ruler.PixelOf(cm), inner))) << cm;
    }
    EXPECT_TRUE(Dark(at(ruler.PixelOf(1.5), inner)));
    EXPECT_FALSE(Dark(at(ruler.PixelOf(1.5), 8)));
    EXPECT_TRUE(Dark(at(ruler.PixelOf(1.2), inner)));
    EXPECT_FALSE(Dark(at(ruler.PixelOf(1.2), inner - 5)));
    EXPECT_FALSE(Dark(at(ruler.PixelOf(1.25), inner))) << "between two millimetres";
    // The number "2" stands just before its mark; the cursor's mark is red.
    bool number = false;
    for (int d = 2; d <= 17; ++d)
      for (int n = 1; n < 10; ++n)
        number = number || Dark(at(ruler.PixelOf(2) - n, d));
    EXPECT_TRUE(number);
    EXPECT_TRUE(Red(at(ruler.PixelOf(2.5), 3)));
    EXPECT_TRUE(Red(at(ruler.PixelOf(2.5), inner)));
    EXPECT_FALSE(Red(at(ruler.PixelOf(2.4), 3)));
    // Scrolling the whole page on moves every mark back by as much.
    ruler.SetStart(10 + int(std::lround(kFrxPixelsPerCm)));
    EXPECT_NEAR(ruler.PixelOf(2), 20 + kFrxPixelsPerCm, 0.5);
    WindowShot(&ruler, vertical ? "design_ruler_vertical.png" : "design_ruler_horizontal.png");
  }
}

}  // namespace
