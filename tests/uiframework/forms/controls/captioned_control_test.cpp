// Captioned controls: where the caption and the control go for each layout,
// the arrangement lock, and the captioned panel in streams.
#include "uiframework/forms/controls/captioned_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <algorithm>

#include "tests/platform/widgets/widgets_fixture.h"

namespace {

// A captioned edit: the least captioned control with an inner control.
class TCaptionedEdit : public TCaptionedControl {
  KALO_CLASS(TCaptionedEdit, TCaptionedControl)
 public:
  explicit TCaptionedEdit(TComponent* AOwner, bool sizeX = false)
      : TCaptionedControl(AOwner), sizeX_(sizeX) {
    edit_ = new TEdit(this);
    edit_->SetParent(this);
    edit_->SetBounds(0, 0, 60, 21);
  }
  TEdit* Edit() const { return edit_; }
  // The width yields when a test asks for it, or when the box is too narrow and clips the edit;
  // the height does not, so the tests can count with 21.
  bool AllowControlSizeX() const override { return sizeX_; }
  bool AllowControlSizeY() const override { return false; }
  TWinControl* get_Control() const override { return edit_; }

 private:
  TEdit* edit_;
  bool sizeX_;
};

class CaptionedControlTest : public WidgetsTest {
 protected:
  TCaptionedEdit* Make(TCaptionLayout layout, const std::string& caption, bool sizeX = false) {
    auto* c = new TCaptionedEdit(&form_, sizeX);
    c->SetParent(&form_);
    // The lock holds the arrangement back until layout, caption and border are all set, so that it
    // does not run on a half-made box.
    c->DisableArrange();
    c->SetCaptionLayout(layout);
    c->SetCaption(caption);
    // A border takes one pixel on each side. Without it the expected numbers below start from the
    // edge of the box.
    c->SetBordered(false);
    c->EnableArrange();
    return c;
  }
  TForm form_;
};

TEST_F(CaptionedControlTest, TopCaptionSharesTheFreeHeightInThreeEqualGaps) {
  TCaptionedEdit* c = Make(CaptionLayout_TopLeft, "Фамилия");
  ASSERT_NE(c->Label(), nullptr);
  int32_t labelHeight = c->Label()->Height();
  c->SetHeight(labelHeight + 21 + 3 * 8);  // 26 free pixels for a 13-pixel caption
  EXPECT_EQ(c->Label()->Top(), 8);
  EXPECT_EQ(c->Label()->Left(), 3);
  EXPECT_EQ(c->Edit()->Top(), 8 + labelHeight + 8);
  // The control keeps to the right edge of the box.
  EXPECT_EQ(c->Edit()->Left() + c->Edit()->Width(), c->Width());

  c->SetCaptionLayout(CaptionLayout_TopRight);
  // The caption keeps 3 pixels free on both sides. In a box 200 wide a caption of 50 leaves 144:
  // at the right it starts at 3 + 144 = 147, in the centre at 3 + 72 = 75.
  EXPECT_EQ(c->Label()->Left(), 3 + (c->Width() - c->Label()->Width() - 6));
  c->SetCaptionLayout(CaptionLayout_TopCenter);
  EXPECT_EQ(c->Label()->Left(), 3 + (c->Width() - c->Label()->Width() - 6) / 2);
}

TEST_F(CaptionedControlTest, LeftCaptionPutsTheControlBesideIt) {
  TCaptionedEdit* c = Make(CaptionLayout_LeftTop, "Имя");
  c->SetControlLayout(ControlLayout_Left);
  c->SetHeight(41);
  int32_t labelWidth = c->Label()->Width();
  // Natural width: 3 pixels of indent and 5 of gap.
  EXPECT_EQ(c->Edit()->Left(), 3 + labelWidth + 5);
  EXPECT_EQ(c->Edit()->Top(), 10);  // half of 41 - 21
  // The caption is lined up with the control and not with the box. For a caption 13 high the
  // difference is 8, and its top goes to 10, 14 or 18. One higher than 21 would fall under another
  // rule, so the test stops there.
  int32_t diff = 21 - c->Label()->Height();
  ASSERT_GE(diff, 0);
  struct Case {
    TCaptionLayout layout;
    int32_t labelTop;
  } cases[] = {{CaptionLayout_LeftTop, 10},
               {CaptionLayout_LeftCenter, 10 + diff / 2},
               {CaptionLayout_LeftBottom, 10 + diff}};
  for (const Case& k : cases) {
    c->SetCaptionLayout(k.layout);
    EXPECT_EQ(c->Label()->Top(), k.labelTop) << k.layout;
  }

  // A fixed caption width keeps its share of the box when the box grows.
  c->SetWidth(200);
  // A width that is set replaces the natural one together with its gap of 5, so the control starts
  // right after the caption, at 3 + 50.
  c->SetCaptionWidth(50);
  EXPECT_EQ(c->Label()->Width(), 50);
  EXPECT_EQ(c->Edit()->Left(), 3 + 50);
  c->SetWidth(400);
  EXPECT_EQ(c->Label()->Width(), 100);
  // The share is what is kept: 50 of 200 is 0.25, and 0.25 of 400 gives the 100 above.
  EXPECT_DOUBLE_EQ(c->CaptionRatio(), 0.25);
}

TEST_F(CaptionedControlTest, WrappedLeftCaptionKeepsItsShareAndGrowsDown) {
  TCaptionedEdit* c = Make(CaptionLayout_LeftTop, "Место рождения по документу");
  c->SetControlLayout(ControlLayout_Left);
  c->SetBounds(0, 0, 200, 80);
  int32_t oneLine = c->Label()->Height();
  c->SetCaptionWidth(40);
  c->SetLabelWordWrap(true);
  EXPECT_EQ(c->Label()->Width(), 40);
  EXPECT_GT(c->Label()->Height(), oneLine);
  EXPECT_EQ(c->Edit()->Left(), 3 + 40);  // no gap after a wrapped caption
  // A caption taller than the control: their bottoms meet.
  ASSERT_GT(c->Label()->Height(), 21);
  // For a caption 39 high the control stands 39 - 21 = 18 below the caption's top.
  EXPECT_EQ(c->Edit()->Top() + 21, c->Label()->Top() + c->Label()->Height());
}

TEST_F(CaptionedControlTest, ControlIsPlacedAndClippedInTheWidthLeft) {
  TCaptionedEdit* c = Make(CaptionLayout_Absent, "Скрытая");
  // With the border, 155 - 2 = 153 pixels are left from position 1 on, so the edit of 60 stands at
  // 1, at 1 + 46 = 47 or at 94.
  c->SetBordered(true);
  c->SetBounds(0, 0, 155, 21);
  struct Case {
    TControlLayout layout;
    int32_t left;
  } cases[] = {{ControlLayout_Left, 1},
               {ControlLayout_Center, 1 + (153 - 60) / 2},
               {ControlLayout_Right, 1 + 153 - 60}};
  for (const Case& k : cases) {
    c->Edit()->SetWidth(60);
    c->SetControlLayout(k.layout);
    c->Arrange();
    EXPECT_EQ(c->Edit()->Left(), k.left) << k.layout;
  }
  // Wider than the box: clipped to its right edge whatever the control allows.
  c->Edit()->SetWidth(300);
  c->Arrange();
  EXPECT_EQ(c->Edit()->Left() + c->Edit()->Width(), 154);

  // The same width without a border and with a control that may be resized: it grows from 60 to
  // the whole 155.
  TCaptionedEdit* wide = Make(CaptionLayout_Absent, "", true);
  wide->SetWidth(155);
  EXPECT_EQ(wide->Edit()->Left(), 0);
  EXPECT_EQ(wide->Edit()->Width(), 155);
}

TEST_F(CaptionedControlTest, AbsentLayoutHasNoLabelAndBringsTheCaptionBack) {
  TCaptionedEdit* c = Make(CaptionLayout_TopLeft, "Отчество");
  ASSERT_NE(c->Label(), nullptr);
  c->SetCaptionLayout(CaptionLayout_Absent);
  EXPECT_EQ(c->Label(), nullptr);
  // There is no label to take this text, so the box itself must hold it until a layout brings a
  // label back.
  c->SetCaption("Отчество гостя");
  EXPECT_EQ(c->Label(), nullptr);
  c->SetCaptionLayout(CaptionLayout_LeftCenter);
  ASSERT_NE(c->Label(), nullptr);
  EXPECT_EQ(c->Label()->Caption(), "Отчество гостя");
  c->SetCaption("");
  EXPECT_EQ(c->Label(), nullptr);
}

TEST_F(CaptionedControlTest, ArrangementWaitsForTheLockAndNeverGoesBelowZero) {
  TCaptionedEdit* c = Make(CaptionLayout_TopLeft, "Город");
  c->SetHeight(60);
  int32_t before = c->Edit()->Top();
  c->DisableArrange();
  c->SetCaptionLayout(CaptionLayout_LeftTop);
  EXPECT_EQ(c->Edit()->Top(), before);  // not arranged yet
  c->EnableArrange();
  // This call has no DisableArrange to match. The count has to stop at zero, so that a later pair
  // of calls still balances.
  c->EnableArrange();
  EXPECT_EQ(c->ArrangeLock(), 0);
  EXPECT_EQ(c->Edit()->Top(), (60 - 21) / 2);
  c->SetCaptionLayout(CaptionLayout_TopLeft);  // arranges again at once
  EXPECT_EQ(c->Edit()->Top(), before);
}

TEST_F(CaptionedControlTest, CaptionFollowsTheFontOfTheBox) {
  TCaptionedEdit* c = Make(CaptionLayout_TopLeft, "Телефон");
  c->SetAutoSize(true);
  int32_t small = c->Label()->Height();
  c->Label()->Font()->SetColor(clBlue);  // a required field's caption
  EXPECT_EQ(c->Label()->Font()->Color(), clBlue);
  // The size is changed on the box and not on the label, which has had a colour of its own since
  // the lines above; the label must still take the new size.
  c->Font()->SetSize(c->Font()->Size() * 2);
  EXPECT_EQ(c->Label()->Font()->Size(), c->Font()->Size());
  EXPECT_GT(c->Label()->Height(), small);  // arranged for the larger text
  EXPECT_EQ(c->Height(), c->Label()->Height() + 21);
}

TEST_F(CaptionedControlTest, AutoSizeFitsTheBoxToCaptionAndControl) {
  TCaptionedEdit* c = Make(CaptionLayout_TopLeft, "Улица");
  c->SetAutoSize(true);
  // A box that fits itself has no free height to share out, so the three gaps shrink to nothing
  // and the control follows the caption directly.
  EXPECT_EQ(c->Height(), c->Label()->Height() + 21);
  EXPECT_EQ(c->Edit()->Top(), c->Label()->Height());
  // The wider of the two decides: a caption of 30 needs 33 and leaves the width at 60, one of 80
  // makes it 83.
  EXPECT_EQ(c->Width(), std::max(60, 3 + c->Label()->Width()));
}

TEST_F(CaptionedControlTest, AcceleratorOfTheCaptionFocusesTheControl) {
  TCaptionedEdit* c = Make(CaptionLayout_TopLeft, "&Дом");
  auto* label = static_cast<QLabel*>(c->Label()->Widget());
  // No key is pressed here. QLabel passes the focus to its buddy on the marked letter, so the
  // right buddy and a text that keeps its mark are what matters.
  EXPECT_EQ(label->buddy(), c->Edit()->Widget());
  EXPECT_EQ(label->text(), QString::fromUtf16(u"&Дом"));  // Qt reads the mark itself
}

TEST_F(CaptionedControlTest, CaptionedPanelStreamsItsControlsAsItsOwn) {
  const char text[] = R"(object Card: TForm
  Caption = 'Карточка'
  ClientHeight = 200
  ClientWidth = 300
  object Address: TCaptionedPanel
    Left = 8
    Top = 8
    Width = 280
    Height = 120
    Caption = 'Адрес'
    CaptionLayout = CaptionLayout_LeftTop
    CaptionWidth = 70
    TabOrder = 0
    object City: TEdit
      Left = 4
      Top = 4
      Width = 100
      Height = 21
      TabOrder = 1
    end
    object Street: TEdit
      Left = 4
      Top = 30
      Width = 100
      Height = 21
      TabOrder = 0
    end
  end
end
)";
  Owned<TMemoryStream> stream = FormStream(text);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* panel = Find<TCaptionedPanel>(form.get(), "Address");
  ASSERT_NE(panel, nullptr);
  auto* city = Find<TEdit>(form.get(), "City");
  auto* street = Find<TEdit>(form.get(), "Street");
  // The text puts the edits directly into Address, yet on loading they must land on the panel
  // inside it.
  EXPECT_EQ(city->Parent(), panel->Panel());
  EXPECT_EQ(street->Parent(), panel->Panel());
  // Street comes second in the text but first in tab order, so numbering the controls as they are
  // read would fail here.
  EXPECT_EQ(street->TabOrder(), 0);
  EXPECT_EQ(city->TabOrder(), 1);
  // The inner panel takes the width and height beside the caption.
  EXPECT_EQ(panel->Panel()->Left(), 1 + 3 + 70);
  // The border, the indent and the caption end at 1 + 3 + 70 = 74; the right border starts at 280
  // - 1 = 279, which leaves 205. The height is 120 less two borders.
  EXPECT_EQ(panel->Panel()->Width(), 279 - (1 + 3 + 70));
  EXPECT_EQ(panel->Panel()->Height(), 118);

  std::string written = FormText(form.get());
  EXPECT_NE(written.find("object Address: TCaptionedPanel"), std::string::npos) << written;
  EXPECT_NE(written.find("CaptionLayout = CaptionLayout_LeftTop"), std::string::npos);
  EXPECT_NE(written.find("object Street: TEdit"), std::string::npos);
  // The box makes its inner panel and label itself, so neither may be written out. The class name
  // TCaptionedPanel does not contain "TPanel", so a match means the inner one.
  EXPECT_EQ(written.find("TPanel"), std::string::npos) << written;
  EXPECT_EQ(written.find("TLabel"), std::string::npos) << written;

  // Reading the written text back shows that it is complete: the edits find the inner panel again
  // and the caption width survives.
  Owned<TMemoryStream> again = FormStream(written);
  Owned<TCustomForm> copy(LoadForm(*again));
  auto* copied = Find<TCaptionedPanel>(copy.get(), "Address");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(Find<TEdit>(copy.get(), "City")->Parent(), copied->Panel());
  EXPECT_EQ(copied->CaptionWidth(), 70);
}

TEST_F(CaptionedControlTest, SelectFirstFocusesTheFirstControlInTabOrder) {
  form_.SetBounds(0, 0, 300, 200);
  auto* panel = new TCaptionedPanel(&form_);
  panel->SetParent(&form_);
  // Created in the reverse of the tab order, so that taking the first child instead of the lowest
  // tab order would be noticed.
  auto* second = new TEdit(&form_);
  second->SetParent(panel->Panel());
  second->SetTabOrder(1);
  auto* first = new TEdit(&form_);
  first->SetParent(panel->Panel());
  first->SetTabOrder(0);
  form_.Show();
  QApplication::setActiveWindow(form_.Widget());
  EXPECT_TRUE(SelectFirst(panel));
  EXPECT_TRUE(first->Focused());
  // A disabled control is passed over for the next in order; when none is left, the answer is
  // false.
  first->SetEnabled(false);
  EXPECT_TRUE(SelectFirst(panel));
  EXPECT_TRUE(second->Focused());
  second->SetEnabled(false);
  EXPECT_FALSE(SelectFirst(panel));
}

}  // namespace
