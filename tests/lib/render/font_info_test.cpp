/*
 * Checks the arithmetic that turns styles, point size and spacing into dots and a font weight,
 * without drawing anything.
 */
#include "lib/render/font_info.h"

#include <gtest/gtest.h>

namespace {

TEST(FontInfoTest, LinePrinterAndScalableSizes) {
  // At 300 dots per inch the plain font has 10 characters per inch, or 30 dots; elite has 12,
  // condensed 17, and both together 20. Double styles multiply by 2, and a lowered font shrinks to
  // 0.625 of its height only while ScaleSubSuper is set.
  struct Case {
    TPFontStyles styles;
    int32_t pointSize;
    bool scaleSubSuper;
    double sizeX, sizeY, charX;
  } cases[] = {
      {0, 0, true, 30, 37.5, 30},
      {StyleBit(styElite), 0, true, 25, 37.5, 25},
      {StyleBit(styCondensed), 0, true, 300.0 / 17, 37.5, 300.0 / 17},
      {StyleBit(styCondensed) | StyleBit(styElite), 0, true, 15, 37.5, 15},
      {StyleBit(styDblWidth) | StyleBit(styDblHeight), 0, true, 60, 75, 60},
      {StyleBit(styDnLine), 0, true, 30, 37.5 * 0.625, 30},
      {StyleBit(styUpLine), 0, false, 30, 37.5, 30},
      {StyleBit(styScalable), 10, true, 0, 3000.0 / 72, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.styles);
    tFontInfo font;
    font.ResX = font.ResY = 300;
    font.Styles = c.styles;
    font.PointSize = c.pointSize;
    font.ScaleSubSuper = c.scaleSubSuper;
    EXPECT_DOUBLE_EQ(c.sizeX, font.GetFontSizeX());
    EXPECT_DOUBLE_EQ(c.sizeY, font.GetFontSizeY());
    EXPECT_DOUBLE_EQ(c.charX, font.GetCharSizeX());
  }
}

TEST(FontInfoTest, SpacingWeightAndTheSmallestAdvance) {
  tFontInfo font;
  font.ResX = font.ResY = 300;
  font.CharSpacing = 4;
  EXPECT_DOUBLE_EQ(34, font.GetCharSizeX());
  font.CharSpacing = -100;
  // 30 - 100 would be negative and move the text backwards, so a small positive advance is used.
  EXPECT_DOUBLE_EQ(25.4 / 72, font.GetCharSizeX());
  EXPECT_EQ(400, font.GetWeight());
  font.Include(styEmph);
  EXPECT_EQ(600, font.GetWeight());
  font.Include(styBold);
  // Bold outranks emphasised; once it is removed, the 600 returns.
  EXPECT_EQ(700, font.GetWeight());
  font.Exclude(styBold);
  EXPECT_EQ(600, font.GetWeight());
  EXPECT_EQ(kDefaultPrintFont, font.EffectiveName());
}

}  // namespace
