// Text measured in a control's font.
#include "uiframework/forms/text_measure.h"

#include <gtest/gtest.h>

#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"

namespace {

class TextMeasureTest : public WidgetsTest {};

TEST_F(TextMeasureTest, WidthsFollowTheControlsFont) {
  TForm form;
  auto* edit = new TEdit(&form);
  edit->Font()->SetSize(10);
  int32_t narrow = GetTextWidth(edit, "Иванов");
  EXPECT_GT(narrow, 0);
  EXPECT_EQ(GetTextSize(edit->Font(), "Иванов").cx, narrow);
  EXPECT_EQ(GetTextSize(edit->Font(), "Иванов").cy, GetTextHeight(edit));
  edit->Font()->SetSize(20);
  EXPECT_GT(GetTextWidth(edit, "Иванов"), narrow);
  EXPECT_GT(GetTextMetrics(edit->Font()).tmAveCharWidth, 0);
}

TEST_F(TextMeasureTest, CountedCharactersScaleLinearly) {
  TForm form;
  auto* edit = new TEdit(&form);
  int32_t overhang = GetTextMetrics(nullptr).tmOverhang;
  EXPECT_EQ(GetTextWidth(edit, 0, 'W'), overhang);
  EXPECT_EQ(GetTextWidth(edit, 0, ' '), overhang);
  int32_t w = GetTextWidth(edit, "W");
  EXPECT_EQ(GetTextWidth(edit, 5, 'W'), overhang + (w - overhang) * 5);
  // A blank: the default font's average width plus one, at the control's
  // font size over the smallest form font size.
  int32_t blank = MulDivRound(GetTextMetrics(nullptr).tmAveCharWidth + 1, edit->Font()->Size(),
                              GetMinFormFontSize());
  EXPECT_EQ(GetTextWidth(edit, 3, ' '), overhang + (blank - overhang) * 3);
}

}  // namespace
