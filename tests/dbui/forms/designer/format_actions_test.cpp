// The designer's formatting commands on three cells in design units: the
// alignments and sizes against the first selected, equal spacing, centring
// in the band; text alignment, font and rotation with the buttons' checked
// and enabled states for one and for mixed selections; frame lines, widths,
// styles and colours from the toolbar's controls.
#include "dbui/forms/designer/format_actions.h"

#include <gtest/gtest.h>

#include "dbui/forms/designer/designer_form.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/checklst.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/shown_messages.h"

namespace {

// The tests run the designer's actions by name on a live form handler and read the outcome back
// from the report objects. The fixture gives each test a fresh report with two bands and three
// memos on the second, selected in the order a_, b_, c_; the order counts, because the first
// selected is the reference. Run executes an action, while State just refreshes it from the
// current selection before its flags are read. Toolbar controls are set directly, and their change
// alone applies the value, with no Run. Steps within one test build on each other's results.
void DescribeNothing(TSchemaDef*) {}

// The defaulted equality compares the four doubles exactly, so expected boxes must be values the
// alignment arithmetic reaches without rounding.
struct TBox {
  double Left, Top, Width, Height;
  bool operator==(const TBox&) const = default;
};
// Lets gtest print the two boxes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const TBox& b) {
  return out << "{" << b.Left << ", " << b.Top << ", " << b.Width << ", " << b.Height << "}";
}

class FormatActionsTest : public WidgetsTest {
 protected:
  void SetUp() override {
    designer_ = new tDesignerFormHandler(db_.Connection());
    designer_->SetReport(tDesignerFormHandler::CreateEmptyReport());
    designer_->AddBand("Action_AddBand_ReportTitle");
    // AddBand leaves the new band selected, so it has to be read here, before the next AddBand
    // replaces the selection.
    first_band_ = As<TfrxBand>(designer_->Selection().front());
    first_band_->SetHeight(100);
    designer_->AddBand("Action_AddBand_MasterData");
    band_ = As<TfrxBand>(designer_->Selection().front());
    // The vertical centring case depends on this height: 200 / 2 - 30 / 2 puts b_ at 85, and 200 /
    // 2 - 10 / 2 puts c_ at 95.
    band_->SetHeight(200);
    a_ = Memo({10, 10, 100, 20});
    b_ = Memo({50, 40, 60, 30});
    c_ = Memo({200, 100, 40, 10});
    designer_->Selection() = {a_, b_, c_};
  }
  void TearDown() override { FreeObject(designer_); }
  // Without a parent the memo goes on band_. Left and Top count from the parent band, so equal
  // values on two bands are different places on the page.
  TfrxMemoView* Memo(const TBox& box, TfrxComponent* parent = nullptr) {
    TfrxMemoView* memo = CreateMemoView(parent != nullptr ? parent : band_);
    memo->SetLeft(box.Left);
    memo->SetTop(box.Top);
    memo->SetWidth(box.Width);
    memo->SetHeight(box.Height);
    return memo;
  }
  static TBox Box(TfrxComponent* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
  TAction* Run(const std::string& name) {
    TAction* action = designer_->Action(name);
    action->Execute();
    return action;
  }
  // Updating also refreshes the linked toolbar control, such as the text of the font size edit.
  TAction* State(const std::string& name) {
    TAction* action = designer_->Action(name);
    action->Update();
    return action;
  }
  template <class T>
  T* Control(const std::string& name) {
    return As<T>(FindComponentByName(designer_->Form(), name, true));
  }

  // Built before SetUp and destroyed after TearDown, so the connection outlives the handler that
  // uses it.
  EngineConnection db_{DescribeNothing};
  tDesignerFormHandler* designer_ = nullptr;
  TfrxBand *first_band_ = nullptr, *band_ = nullptr;
  TfrxMemoView *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
};

// The reference a_ spans 10 to 110 across and 10 to 30 down. For "Right", b_ moves to 110 - 60 =
// 50 and c_ to 110 - 40 = 70; for "HeightCenter" the middle is 20, giving tops of 20 - 15 = 5 and
// 20 - 5 = 15. Spacing evens out the left or top edges, not the gaps: b_ goes to (10 + 200) / 2 =
// 105 or (10 + 100) / 2 = 55, and c_ stays.
TEST_F(FormatActionsTest, AlignmentsAndSizesFollowTheFirstSelected) {
  const struct {
    const char* Suffix;
    TBox B, C;
  } cases[] = {
      {"Left", {10, 40, 60, 30}, {10, 100, 40, 10}},
      {"Right", {50, 40, 60, 30}, {70, 100, 40, 10}},
      {"WidthCenter", {30, 40, 60, 30}, {40, 100, 40, 10}},
      {"Top", {50, 10, 60, 30}, {200, 10, 40, 10}},
      {"Bottom", {50, 0, 60, 30}, {200, 20, 40, 10}},
      {"HeightCenter", {50, 5, 60, 30}, {200, 15, 40, 10}},
      {"Width", {50, 40, 100, 30}, {200, 100, 100, 10}},
      {"Height", {50, 40, 60, 20}, {200, 100, 40, 20}},
      {"SpaceHor", {105, 40, 60, 30}, {200, 100, 40, 10}},
      {"SpaceVer", {50, 55, 60, 30}, {200, 100, 40, 10}},
      {"CenterHorBand",
       {band_->Width() / 2 - 30, 40, 60, 30},
       {band_->Width() / 2 - 20, 100, 40, 10}},
      {"CenterVerBand", {50, 85, 60, 30}, {200, 95, 40, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Suffix);
    // All three boxes are restored because the cases share the memos; otherwise each expectation
    // would depend on the case before it.
    a_->SetLeft(10), a_->SetTop(10), a_->SetWidth(100), a_->SetHeight(20);
    b_->SetLeft(50), b_->SetTop(40), b_->SetWidth(60), b_->SetHeight(30);
    c_->SetLeft(200), c_->SetTop(100), c_->SetWidth(40), c_->SetHeight(10);
    Run(std::string("Action_Align_") + c.Suffix);
    EXPECT_EQ(Box(b_), c.B);
    EXPECT_EQ(Box(c_), c.C);
    // The two band cases centre against the band instead of a_, so a_ is not expected to stay
    // there.
    std::string suffix = c.Suffix;
    if (suffix.find("Band") == std::string::npos) {
      EXPECT_EQ(Box(a_), (TBox{10, 10, 100, 20})) << "the reference stays";
    }
  }
}

TEST_F(FormatActionsTest, OneObjectTwoForSpacingAndFixedObjectsStay) {
  designer_->Selection() = {a_};
  Run("Action_Align_Left");
  EXPECT_EQ(Box(a_), (TBox{10, 10, 100, 20}));
  designer_->Selection() = {a_, b_};
  Run("Action_Align_SpaceHor");
  EXPECT_EQ(Box(b_), (TBox{50, 40, 60, 30})) << "two objects have no middle";
  // The restriction holds back the size commands as well as the moves: b_ keeps its width of 60
  // and height of 30 too.
  b_->SetRestrictions(rfDontMove);
  designer_->Selection() = {a_, b_, c_};
  for (const char* s : {"Left", "Top", "Width", "Height", "SpaceHor", "CenterVerBand"}) {
    Run(std::string("Action_Align_") + s);
    EXPECT_EQ(Box(b_), (TBox{50, 40, 60, 30})) << s;
  }
  // On another band "Top" gives the same absolute top.
  TfrxMemoView* other = Memo({0, 70, 10, 10}, first_band_);
  // Here other is the reference. Its Top counts from first_band_ and that of c_ from band_, so the
  // absolute tops are compared.
  designer_->Selection() = {other, c_};
  Run("Action_Align_Top");
  EXPECT_DOUBLE_EQ(c_->AbsTop(), other->AbsTop());
}

TEST_F(FormatActionsTest, TextFormatAndItsStatesForOneAndForMixedSelections) {
  Run("Action_TextAlign_Center");
  Run("Action_TextAlign_Bottom");
  for (TfrxMemoView* m : {a_, b_, c_}) {
    EXPECT_EQ(m->HAlign(), haCenter);
    EXPECT_EQ(m->VAlign(), vaBottom);
  }
  TAction* bold = Run("Action_Font_Bold");
  EXPECT_TRUE(bold->Checked());
  EXPECT_TRUE(a_->Font()->Style() & fsBold);
  Run("Action_Text_Rotation_90");
  EXPECT_EQ(c_->Rotation(), 90);
  designer_->Selection() = {a_};
  Run("Action_Text_Rotation");
  EXPECT_EQ(a_->Rotation(), 90) << "the group's own command changes nothing";
  // States: all centred; one cell not bold makes the mixed selection unchecked.
  designer_->Selection() = {a_, b_, c_};
  EXPECT_TRUE(State("Action_TextAlign_Center")->Checked());
  EXPECT_FALSE(State("Action_TextAlign_Left")->Checked());
  EXPECT_TRUE(State("Action_Font_Bold")->Checked());
  // Just b_ loses its style; a_ and c_ stay bold, which makes the selection mixed.
  b_->Font()->SetStyle(0);
  EXPECT_FALSE(State("Action_Font_Bold")->Checked());
  EXPECT_FALSE(State("Action_Font_Color")->Checked());
  // Sizes 8 and 10 show 0 and change neither cell.
  auto* size = Control<TEdit>("im_Font_Size");
  a_->Font()->SetSize(8);
  b_->Font()->SetSize(10);
  designer_->Selection() = {a_};
  State("Action_Font_Size");
  EXPECT_EQ(size->Text(), "8");
  designer_->Selection() = {a_, b_};
  // Refreshing writes "0" into the edit, and that write must not come back as typed input, or both
  // cells would lose their sizes.
  State("Action_Font_Size");
  EXPECT_EQ(size->Text(), "0");
  EXPECT_EQ(a_->Font()->Size(), 8);
  EXPECT_EQ(b_->Font()->Size(), 10);
  // The size and the name typed apply to every selected cell.
  size->SetText("12");
  EXPECT_EQ(a_->Font()->Size(), 12);
  EXPECT_EQ(b_->Font()->Size(), 12);
  auto* name = Control<TComboBox>("im_Font_Style");
  // Stops the test when there is no second font name, since entry 1 is read next.
  ASSERT_GT(name->Items()->Count(), 1);
  name->SetItemIndex(1);
  EXPECT_EQ(b_->Font()->Name(), name->Items()->Get(1));
  // A band, a page or nothing selected: disabled and unchecked.
  for (tDesignObjects selection :
       {tDesignObjects{band_}, tDesignObjects{designer_->CurrentPage()}, tDesignObjects{}}) {
    designer_->Selection() = selection;
    // This action was checked at its last update, for the centred cells, so the refresh has to
    // clear the mark.
    TAction* action = State("Action_TextAlign_Center");
    EXPECT_FALSE(action->Enabled());
    EXPECT_FALSE(action->Checked());
  }
}

TEST_F(FormatActionsTest, FramesWidthsStylesAndColours) {
  // With no views selected the border actions are checked, unlike the text alignment ones, which
  // are then unchecked.
  designer_->Selection() = {};
  for (const char* s : {"Top", "Bottom", "Left", "Right", "Shadow"})
    EXPECT_TRUE(State(std::string("Action_Border_") + s)->Checked()) << "nothing contradicts " << s;
  designer_->Selection() = {a_, b_};
  Run("Action_Border_All");
  EXPECT_EQ(a_->Frame()->Typ(), ftTop | ftBottom | ftLeft | ftRight);
  EXPECT_TRUE(State("Action_Border_Left")->Checked());
  // The menu item's check is cleared first, and executing then removes the left line while the
  // other three stay.
  As<TMenuItem>(FindComponentByName(designer_->Form(), "im_Border_Left", true))->SetChecked(false);
  Run("Action_Border_Left");
  EXPECT_EQ(b_->Frame()->Typ(), ftTop | ftBottom | ftRight);
  EXPECT_FALSE(State("Action_Border_Left")->Checked());
  Run("Action_Border_None");
  EXPECT_EQ(a_->Frame()->Typ(), 0);
  // Width: one value selects its entry, mixed ones empty the text.
  auto* width = Control<TComboBox>("im_Border_Width");
  width->SetItemIndex(width->Items()->IndexOf("1.5"));
  EXPECT_DOUBLE_EQ(a_->Frame()->Width(), 1.5);
  EXPECT_DOUBLE_EQ(b_->Frame()->Width(), 1.5);
  // Now a_ has 1.5 and b_ has 3, so there is no common width to show.
  b_->Frame()->SetWidth(3);
  State("Action_Border_Width");
  EXPECT_EQ(width->Text(), "");
  EXPECT_FALSE(State("Action_Border_Width")->Checked());
  designer_->Selection() = {b_};
  State("Action_Border_Width");
  EXPECT_EQ(width->Text(), "3");
  designer_->Selection() = {a_, b_};
  // A width the platform's conversion refuses is its error; the text stays.
  ShownMessages shown;
  width->SetText("тонкая");
  EXPECT_DOUBLE_EQ(b_->Frame()->Width(), 3);
  EXPECT_EQ(ShownMessages::texts.size(), 1u);
  // Style by row, frame colour and background for every selected view.
  Control<TComboBox>("im_Border_StylePalette")->SetItemIndex(2);
  EXPECT_EQ(b_->Frame()->Style(), fsDot);
  Control<TColorBox>("im_Border_ColorPalette")->SetSelected(clRed);
  EXPECT_EQ(a_->Frame()->Color(), clRed);
  Control<TColorBox>("im_Border_BkgrndPalette")->SetSelected(clGreen);
  EXPECT_EQ(a_->Color(), clGreen);
  EXPECT_EQ(b_->Color(), clGreen);
  EXPECT_EQ(c_->Color(), clNone) << "not selected";
}

}  // namespace
