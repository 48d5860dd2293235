// Widths of field edits by the field's type and display width, in the
// control's font.
#include "uiframework/forms/input/field_width.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/text_measure.h"

namespace {

class FieldWidthTest : public WidgetsTest {};

TEST_F(FieldWidthTest, WidthByFieldType) {
  TForm form;
  auto* edit = new TEdit(&form);
  // The font is set before the table is built, because the expected widths are measured with it at
  // that moment.
  edit->Font()->SetSize(10);
  // Expected widths are measured in the edit's own font, so the test does not depend on which
  // fonts are installed.
  auto text = [&](const char* s) { return GetTextWidth(edit, s); };
  auto chars = [&](int n, char c) { return GetTextWidth(edit, n, c); };
  struct Case {
    const char* name;
    std::function<TField*(TComponent*)> make;
    int displayWidth;
    int32_t expected;
  };
  // Numbers and texts get one character to spare: a display width of 6 gives 7 zeros, and 20 gives
  // 21 letters. Dates and times choose between a short and a long sample, so a date of 9 takes the
  // short one and 10 the long one.
  const Case cases[] = {
      {"smallint", [](TComponent* o) { return new TSmallintField(o); }, 6, chars(7, '0')},
      {"integer", [](TComponent* o) { return new TIntegerField(o); }, 11, chars(12, '0')},
      {"word", [](TComponent* o) { return new TWordField(o); }, 5, chars(6, '0')},
      {"boolean", [](TComponent* o) { return new TBooleanField(o); }, 5, text("ДаНет ")},
      {"short date", [](TComponent* o) { return new TDateField(o); }, 9, text("00/00/0000")},
      {"long date", [](TComponent* o) { return new TDateField(o); }, 10, text("00/00/000000")},
      {"short time", [](TComponent* o) { return new TTimeField(o); }, 5, text("00:000")},
      {"long time", [](TComponent* o) { return new TTimeField(o); }, 8, text("00:00:000")},
      {"string", [](TComponent* o) { return new TStringField(o); }, 20, chars(21, 'Ф')},
      {"float", [](TComponent* o) { return new TFloatField(o); }, 10, chars(11, 'Ф')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The form owns each field made here and frees it at the end of the test.
    TField* field = c.make(&form);
    field->SetDisplayWidth(c.displayWidth);
    EXPECT_EQ(MeasureFieldWidth(field, edit), c.expected);
  }
}

// The width follows from the number of bytes alone; no display width is set.
TEST_F(FieldWidthTest, FixedBytesShowDottedGroups) {
  TForm form;
  auto* edit = new TEdit(&form);
  auto* field = new TBytesField(&form);
  field->SetSize(4);  // "000.000.000.000" and a spare "0"
  EXPECT_EQ(MeasureFieldWidth(field, edit), 4 * GetTextWidth(edit, "000") +
                                                3 * GetTextWidth(edit, ".") +
                                                GetTextWidth(edit, "0"));
}

// The field and the edit stay the same between the two measurements, so only the font can explain
// the difference. The font must be read anew on each call.
TEST_F(FieldWidthTest, WiderFontGivesWiderEdit) {
  TForm form;
  auto* edit = new TEdit(&form);
  auto* field = new TStringField(&form);
  field->SetSize(10);
  edit->Font()->SetSize(8);
  int32_t small = MeasureFieldWidth(field, edit);
  edit->Font()->SetSize(14);
  EXPECT_GT(MeasureFieldWidth(field, edit), small);
}

}  // namespace
