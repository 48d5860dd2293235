// The font and position dialogs of the field editor, driven through their
// controls while shown modally, and the switch that the default-font box
// works on the other controls.
#include "uiframework/forms/reports/designer/field_dialogs.h"

#include <gtest/gtest.h>

#include "descriptions/components/component_utils.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_shot.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

// The style bits are written out as numbers, so the expected records do not move along if the bits
// the dialog writes ever change. For example, kBold | kNLQ is 16 + 512 = 528.
constexpr uint16_t kBold = 1u << 4, kSubscript = 1u << 7, kSuperscript = 1u << 8,
                   kSanserif = 1u << 11, kNLQ = 1u << 9, kUnderline = 1u << 6;

template <class T>
T* Part(TCustomForm* Form, const char* Name) {
  return As<T>(FindComponentByName(Form, Name, true));
}

class FieldDialogs : public WidgetsTest {};

TEST_F(FieldDialogs, FontDialogShowsAndStoresTheStyle) {
  // One round through the dialog: a copy of before is edited, change works the controls while the
  // window is open, and the stored record must then equal after. The text in what names the
  // failing case in the test's output.
  struct Case {
    const char* what;
    tRepFont before;
    std::function<void(TCustomForm*)> change;
    tRepFont after;
  };
  const tRepFont named{kBold, "Arial", 2.5, "red"};
  const std::vector<Case> cases = {
      {"accepting as shown drops the name and the colour", named, [](TCustomForm*) {},
       tRepFont{kBold, "", 2.5, ""}},
      {"the default font stands alone, interval 0", tRepFont{kBold | kNLQ, "", 3, ""},
       [](TCustomForm* f) {
         // Setting the box runs its handler at once, so the groups are already off on the next
         // line. On acceptance the bold and kNLQ bits and the interval 3 are given up, and
         // fsDefault alone is stored.
         Part<TCheckBox>(f, "UseDefaultFont")->SetChecked(true);
         EXPECT_FALSE(Part<TRadioGroup>(f, "Font")->Enabled());
         EXPECT_FALSE(Part<TGroupBox>(f, "Attributes")->Enabled());
         EXPECT_FALSE(Part<TEdit>(f, "Interval")->Enabled());
       },
       tRepFont{fsDefault, "", 0, ""}},
      {"superscript, sanserif, underline and an interval typed with a comma", tRepFont{},
       [](TCustomForm* f) {
         // The item index stands for the placement: 2 is stored as the superscript bit and 1 as
         // the subscript bit, as the case with both bits set shows.
         Part<TRadioGroup>(f, "Placement")->SetItemIndex(2);
         Part<TRadioGroup>(f, "Font")->SetItemIndex(1);
         Part<TCheckBox>(f, "Underline")->SetChecked(true);
         // The blanks around the number are dropped and the comma is read as the decimal sign, so
         // " 1,5 " is stored as 1.5.
         Part<TEdit>(f, "Interval")->SetText(" 1,5 ");
       },
       tRepFont{static_cast<uint16_t>(kSuperscript | kSanserif | kUnderline), "", 1.5, ""}},
      {"both placements show as subscript", tRepFont{kSubscript | kSuperscript, "", 0, ""},
       [](TCustomForm* f) { EXPECT_EQ(Part<TRadioGroup>(f, "Placement")->ItemIndex(), 1); },
       tRepFont{kSubscript, "", 0, ""}},
      {"an interval that is no number is 0", tRepFont{0, "", 4, ""},
       [](TCustomForm* f) { Part<TEdit>(f, "Interval")->SetText("."); }, tRepFont{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tRepFont font = c.before;
    // The script has to exist before EditFieldFont is called, because the call shows the window
    // modally and comes back after this step has set the modal result.
    ModalScript script({[&](TCustomForm* form) {
      EXPECT_EQ(form->Caption(), "Шрифт");
      c.change(form);
      form->SetModalResult(mrOk);
    }});
    ASSERT_TRUE(EditFieldFont(font));
    EXPECT_EQ(font, c.after);
  }
}

TEST_F(FieldDialogs, FontDialogDefaultBoxSwitchesAndCancelKeepsTheRecord) {
  // The name and the colour are filled in on purpose: accepting the dialog would empty them, so
  // finding them unchanged afterwards proves that cancelling wrote nothing.
  tRepFont font{fsDefault, "Arial", 2, "blue"};
  ModalScript script({[&](TCustomForm* form) {
    auto* box = Part<TCheckBox>(form, "UseDefaultFont");
    EXPECT_TRUE(box->Checked());
    EXPECT_FALSE(Part<TRadioGroup>(form, "Quality")->Enabled());
    box->SetChecked(false);  // a click
    EXPECT_TRUE(Part<TRadioGroup>(form, "Quality")->Enabled());
    EXPECT_TRUE(Part<TRadioGroup>(form, "Dots")->Enabled());
    // These choices are made to be lost. They would give a bold subscript style if the cancelled
    // dialog stored them.
    Part<TCheckBox>(form, "Bold")->SetChecked(true);
    Part<TRadioGroup>(form, "Placement")->SetItemIndex(1);
    WindowShot(form, "field_font_dialog.png");
    form->SetModalResult(mrCancel);
  }});
  EXPECT_FALSE(EditFieldFont(font));
  EXPECT_EQ(font, (tRepFont{fsDefault, "Arial", 2, "blue"}));
}

TEST_F(FieldDialogs, PositionDialogShowsAndStores) {
  tARFieldData field;
  field.FieldPosX = 12;
  field.FieldPosY = -3;
  field.PosType = rfpBelowBaseLine;
  // Two steps for two calls of EditFieldPosition below: the first accepts its changes, the second
  // cancels them.
  ModalScript script(
      {[&](TCustomForm* form) {
         EXPECT_EQ(form->Caption(), "Позиционирование поля отчета");
         EXPECT_EQ(Part<TEdit>(form, "Width")->Text(), "12");
         EXPECT_EQ(Part<TEdit>(form, "Height")->Text(), "-3");
         // The radio items map to position types: item 2 shows rfpBelowBaseLine here, and item 3,
         // chosen below, is stored as rfpAbsolute.
         EXPECT_EQ(Part<TRadioGroup>(form, "PositionKind")->ItemIndex(), 2);
         Part<TEdit>(form, "Width")->SetText(" 40 ");
         Part<TEdit>(form, "Height")->SetText("2.5");  // no whole number
         Part<TCheckBox>(form, "NoMovePos")->SetChecked(true);
         Part<TRadioGroup>(form, "PositionKind")->SetItemIndex(3);
         WindowShot(form, "field_position_dialog.png");
         form->SetModalResult(mrOk);
       },
       [&](TCustomForm* form) {
         Part<TEdit>(form, "Width")->SetText("7");
         form->SetModalResult(mrCancel);
       }});
  ASSERT_TRUE(EditFieldPosition(field));
  EXPECT_EQ(field.FieldPosX, 40);
  // Text that is not a whole number gives 0. "2.5" is neither cut to 2 nor does it leave the
  // earlier -3 in place.
  EXPECT_EQ(field.FieldPosY, 0);
  EXPECT_TRUE(field.NoShiftCP);
  EXPECT_EQ(field.PosType, rfpAbsolute);
  EXPECT_FALSE(EditFieldPosition(field));
  // The 7 typed in the second window is dropped on cancelling, so the 40 stored by the first one
  // stays.
  EXPECT_EQ(field.FieldPosX, 40);
}

}  // namespace
