// Cell text on a canvas: wrapping, heights, rotated lines and rich text,
// measured on an image in the canvas's own font.
#include "uiframework/forms/reports/banded/ar_text.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "uiframework/forms/reports/banded/ar_rtf.h"

namespace {

struct ARText : WidgetsTest {
  QImage image{400, 300, QImage::Format_RGB32};
  TCanvas canvas{&image};
  void SetUp() override {
    image.fill(Qt::white);
    canvas.Font()->SetName("DejaVu Sans");
    canvas.Font()->SetSize(10);
  }
  std::vector<std::string> Wrap(const std::string& text, int32_t width) {
    TStringList lines;
    lines.SetText(text);
    WrapString(lines, canvas, width);
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Get(i));
    return out;
  }
};

TEST_F(ARText, WrapKeepsWordsWholeAndMovesTheSpace) {
  // The second word is narrower, so that it fits with its space.
  const int32_t word = canvas.TextWidth("www");
  ASSERT_LT(word, canvas.TextWidth("www "));
  ASSERT_LE(canvas.TextWidth(" iii"), word);
  struct Case {
    std::string text;
    int32_t width;
    std::vector<std::string> want;
  } cases[] = {
      {"www iii", word, {"www", " iii"}},    // the space that did not fit begins the next
      {"wwwwwwwwww", word, {"wwwwwwwwww"}},  // wider than the column, whole
      {"www iii", 1000, {"www iii"}},
      {"www\r\nwww iii", word, {"www", "www", " iii"}},
      {"", word, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrap(c.text, c.width), c.want) << c.text;
}

TEST_F(ARText, HeightsOfPlainText) {
  const int32_t line = canvas.TextHeight("A") + 1;
  EXPECT_EQ(TextHeight(canvas, "", 100, ahLeft, avTop, true, false, 0), 0);
  EXPECT_EQ(TextHeight(canvas, "a\r\nb", 100, ahLeft, avTop, true, false, 0), 2 * line);
  const int32_t word = canvas.TextWidth("www");
  EXPECT_EQ(TextHeight(canvas, "www iii", word, ahLeft, avTop, true, false, 0), 2 * line);
  EXPECT_EQ(TextHeight(canvas, "www iii", word, ahLeft, avTop, false, false, 0), line);
}

TEST_F(ARText, AnEmptyTextDrawsNothing) {
  DrawRectText(canvas, "", TRect{0, 0, 400, 300}, TRect{0, 0, 400, 300}, ahLeft, avTop, true, false,
               0);
  canvas.Release();
  EXPECT_FALSE(Inked(image, image.rect()));
}

// At 90 degrees each line is a column reading upwards; the second column
// starts one line height right of the first.
TEST_F(ARText, TwoLinesAtNinetyDegreesStandSideBySide) {
  const int32_t lineHeight = canvas.TextHeight("W");
  DrawAngleText(canvas, TRect{0, 0, 200, 200}, "WWWW\r\nWWWW", ahLeft, avTop, false, 90);
  canvas.Release();
  // Inked columns of the text, from the left.
  int first = -1, last = -1;
  for (int x = 0; x < 200; ++x) {
    if (!Inked(image, QRect(x, 0, 1, 200))) continue;
    if (first < 0) first = x;
    last = x;
  }
  ASSERT_GE(first, 2);  // the rectangle moves in by two pixels
  EXPECT_GT(last - first, lineHeight);
  EXPECT_LE(last - first, 2 * lineHeight);
  EXPECT_TRUE(Inked(image, QRect(2 + lineHeight, 0, lineHeight, 200)));
  // Nothing beyond the two columns, nothing below the lines' length.
  EXPECT_FALSE(Inked(image, QRect(2 + 2 * lineHeight + 2, 0, 50, 200)));
  EXPECT_FALSE(Inked(image, QRect(0, 2 + canvas.TextWidth("WWWW") + 2, 200, 20)));
}

TEST_F(ARText, AlignedLinesLandWhereTheirAlignmentSays) {
  const TRect rect{0, 0, 400, 300};
  DrawRectText(canvas, "X", rect, rect, ahRight, avBottom, false, false, 0);
  canvas.Release();
  EXPECT_TRUE(Inked(image, QRect(380, 270, 20, 30)));
  EXPECT_FALSE(Inked(image, QRect(0, 0, 360, 260)));
}

TEST_F(ARText, RichTextMeasuresAndPrintsInPieces) {
  const std::string rtf = "{\\rtf1 one\\par two\\par three\\par four}";
  const int32_t all = TextHeight(canvas, rtf, 200, ahLeft, avTop, true, true, 0);
  const int32_t plain = TextHeight(canvas, "{\\rtf1 one}", 200, ahLeft, avTop, true, true, 0);
  EXPECT_GT(all, 3 * plain);

  // A page with room for two lines takes two, then the next page the rest.
  int32_t next = 0;
  const TRect rect{10, 0, 210, 300};
  PrintRectText(canvas, rtf, rect, TRect{0, 0, 400, 2 * plain + 1}, ahLeft, true, true, next);
  EXPECT_EQ(next, 8);  // "one\ntwo\n"
  PrintRectText(canvas, rtf, rect, TRect{0, 100, 400, 100 + plain / 2}, ahLeft, true, true, next);
  EXPECT_EQ(next, 8);  // not even one line fits
  PrintRectText(canvas, rtf, rect, TRect{0, 150, 400, 300}, ahLeft, true, true, next);
  EXPECT_GE(next, 8 + 10);
  canvas.Release();
  EXPECT_TRUE(Inked(image, QRect(10, 0, 200, 2 * plain)));
  EXPECT_FALSE(Inked(image, QRect(0, 2 * plain + 2, 400, 100 - 2 * plain - 2)));
  EXPECT_TRUE(Inked(image, QRect(10, 150, 200, 2 * plain)));
}

}  // namespace
