// Font scaling of forms at 96 pixels per inch: the scaler's lower bound,
// the resizer's menu, the wide form scaled at once, keys and wheel gathered
// by the step timer, forms inside a tab, the nested forbid counts, the
// application size from the configuration, and forms without width or font.
#include "uiframework/forms/layouts/form_resizer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "core/bus/bus.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/timers.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/buttons/actions_button.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/layouts/app_resizer.h"

namespace {

class FormScaling : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallFormsLibrary(true);
    Screen()->SetWorkAreaRect(&work_);
    form_ = new TForm;
    form_->SetResizeFlags(0);  // the bounds stay where the tests put them
    form_->SetBounds(0, 0, 400, 300);
    form_->Font()->SetSize(8);
    edit_ = new TEdit(form_);
    edit_->SetParent(form_);
    edit_->SetBounds(10, 10, 100, 20);
    edit_->Font()->SetSize(8);
  }
  void TearDown() override {
    FreeObject(form_);
    Screen()->SetWorkAreaRect(nullptr);
    InstallFormsLibrary(false);
  }
  TAction* Item(TResizeAbstract* resizer, const std::string& caption) {
    TActionList* list = GetSActionsButton(resizer->Form())->ActionList();
    for (int i = 0; i < list->ActionCount(); ++i)
      if (auto* a = As<TAction>(list->Actions(i)); a != nullptr && a->Caption() == caption)
        return a;
    return nullptr;
  }
  void CtrlKeypad(TWinControl* control, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier | Qt::KeypadModifier);
    QApplication::sendEvent(control->Widget(), &press);
  }
  void CtrlWheel(int delta) {
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form_->Widget(), &wheel);
  }

  TRect work_{0, 0, 1600, 1000};
  TForm* form_ = nullptr;
  TEdit* edit_ = nullptr;
};

TEST_F(FormScaling, TheMenuFollowsTheMinimumAndTheMaximum) {
  ASSERT_EQ(GetMinFormFontSize(), 8);
  auto* resizer = new TResizeForm(form_);
  TActionList* list = GetSActionsButton(form_)->ActionList();
  ASSERT_EQ(list->ActionCount(), 5);
  const char* order[] = {_SMaxFontSize, _SMinFontSize, _SIncFontSize, _SDecFontSize,
                         _SRestoreFontSize};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(As<TAction>(list->Actions(i))->Caption(), order[i]);
  for (const char* caption : order) Item(resizer, caption)->Update();
  EXPECT_FALSE(Item(resizer, _SMinFontSize)->Enabled());
  EXPECT_FALSE(Item(resizer, _SDecFontSize)->Enabled());
  EXPECT_TRUE(Item(resizer, _SIncFontSize)->Enabled());
  // 400 pixels at 8 points: the work area of 1600 takes 32 points.
  EXPECT_EQ(GetMaxFormFontSize(resizer), 32);
  Item(resizer, _SIncFontSize)->Execute();
  EXPECT_EQ(form_->Font()->Size(), 9);
  EXPECT_EQ(edit_->Font()->Size(), 9);
  EXPECT_EQ(form_->Width(), 450);
  EXPECT_EQ(edit_->Left(), 11);
  Item(resizer, _SMaxFontSize)->Execute();
  Item(resizer, _SIncFontSize)->Update();
  EXPECT_FALSE(Item(resizer, _SIncFontSize)->Enabled());
  Item(resizer, _SMinFontSize)->Execute();
  EXPECT_EQ(form_->Font()->Size(), 8);
  // The resizer answers its form and dies with it.
  EXPECT_EQ(GetFormResizer(form_), resizer);
}

TEST_F(FormScaling, AFormWiderThanTheWorkAreaIsScaledDownAtOnce) {
  form_->SetWidth(2000);
  form_->Font()->SetSize(12);
  edit_->Font()->SetSize(12);
  edit_->SetWidth(1000);
  new TResizeForm(form_);
  EXPECT_EQ(form_->Width(), 1600);
  EXPECT_LT(form_->Font()->Size(), 12);
  EXPECT_LT(edit_->Width(), 1000);
}

TEST_F(FormScaling, NoFontOfTheTreeEndsBelowTheMinimum) {
  struct Case {
    int formFont, editFont, target;
    int formAfter, editAfter;
  };
  const Case cases[] = {
      {12, 10, 8, 10, 8},    // scaled by 10/12, not 8/12
      {12, 8, 10, 12, 8},    // the smallest font is at the minimum already
      {10, 10, 15, 15, 15},  // scaling up is never held back
      {10, 10, 10, 10, 10},  // nothing to do
  };
  for (const Case& c : cases) {
    form_->Font()->SetSize(c.formFont);
    edit_->Font()->SetSize(c.editFont);
    ScaleForm(form_, c.target, c.formFont, true);
    EXPECT_EQ(form_->Font()->Size(), c.formAfter) << c.formFont << "->" << c.target;
    EXPECT_EQ(edit_->Font()->Size(), c.editAfter) << c.formFont << "->" << c.target;
  }
}

TEST_F(FormScaling, AFormWithoutWidthOrFontIsLeftUnscaled) {
  // Both would divide by zero.
  form_->SetWidth(0);
  EXPECT_EQ(GetMaxFormFontSize(form_), 8);
  form_->SetWidth(400);
  form_->Font()->SetSize(0);
  EXPECT_EQ(GetMaxFormFontSize(form_), 0);
  ScaleForm(form_, 10, 0, false);
  EXPECT_EQ(form_->Width(), 400);
  EXPECT_EQ(GetMaxFormFontSize(static_cast<TCustomForm*>(nullptr)), MulDivRound(8, 1600, 750));
}

TEST_F(FormScaling, KeysAndWheelStepsAreAppliedOnceByTheTimer) {
  auto* resizer = new TResizeForm(form_);
  for (int i = 0; i < 3; ++i) CtrlKeypad(edit_, Qt::Key_Plus);
  EXPECT_EQ(resizer->PendingStep(), 3);
  EXPECT_TRUE(resizer->StepTimer()->Enabled());
  EXPECT_EQ(form_->Font()->Size(), 8);  // nothing before the tick
  resizer->StepTimer()->Timer();
  EXPECT_EQ(form_->Font()->Size(), 11);
  EXPECT_EQ(edit_->Font()->Size(), 11);
  EXPECT_EQ(resizer->PendingStep(), 0);
  EXPECT_FALSE(resizer->StepTimer()->Enabled());

  CtrlKeypad(edit_, Qt::Key_Minus);
  CtrlWheel(-240);
  CtrlWheel(119);  // less than a notch: toward zero, no step
  EXPECT_EQ(resizer->PendingStep(), -3);
  resizer->StepTimer()->Timer();
  EXPECT_EQ(form_->Font()->Size(), 8);
  // Below the minimum the step is cut.
  CtrlKeypad(edit_, Qt::Key_Minus);
  resizer->StepTimer()->Timer();
  EXPECT_EQ(form_->Font()->Size(), 8);
  // The plus of the main keyboard is no scaling key.
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier, "+");
  QApplication::sendEvent(edit_->Widget(), &plain);
  EXPECT_EQ(resizer->PendingStep(), 0);
}

TEST_F(FormScaling, AFormInsideATabIgnoresTheKeys) {
  TForm host;
  auto* resizer = new TResizeForm(form_);
  form_->SetParent(&host);
  CtrlKeypad(edit_, Qt::Key_Plus);
  resizer->StepTimer()->Timer();
  EXPECT_EQ(form_->Font()->Size(), 8);
  EXPECT_EQ(resizer->PendingStep(), 0);
  form_->SetParent(nullptr);
}

TEST_F(FormScaling, ForbidCountsNestAndNeverGoBelowZero) {
  auto* resizer = new TResizeForm(form_);
  AllowScaling(form_, false);
  AllowScaling(form_, false);
  AllowScaling(form_, true);
  EXPECT_FALSE(resizer->GetAllowScaling());
  resizer->SetCurrentFontSize(12);
  EXPECT_EQ(form_->Font()->Size(), 8);
  AllowScaling(form_, true);
  AllowScaling(form_, true);  // one more than forbidden
  EXPECT_TRUE(resizer->GetAllowScaling());
  AllowScaling(form_, false);
  EXPECT_FALSE(resizer->GetAllowScaling());
  AllowResizingState(form_, true);
  EXPECT_TRUE(resizer->GetAllowResizeForm());
  AllowResizingState(form_, false);
  EXPECT_FALSE(resizer->GetAllowResizeForm());
  // Forms without a resizer take the calls quietly.
  TForm plain;
  AllowScaling(&plain, false);
  TResizeAbstract* none = nullptr;
  EXPECT_FALSE(TryGetFormResizer(&plain, none));
  EXPECT_THROW(GetFormResizer(&plain), Exception);
}

TEST_F(FormScaling, TheApplicationSizeComesFromTheConfiguration) {
  const TRect narrow{0, 0, 1024, 768};
  Screen()->SetScreenRect(&narrow);
  Screen()->SetWorkAreaRect(&narrow);
  TForm main;
  main.Font()->SetSize(8);
  auto* app = new TResizeApplication(&main);
  InitConfigure();
  int16_t n = IsDefault(kFontSizeConfigItem);
  ASSERT_GT(n, 0);
  EXPECT_EQ(n, FConfigure->FieldNum());  // after every other item
  EXPECT_TRUE(GlobalFieldNames->IndexOf(kFontSizeConfigItem) >= 0);
  EXPECT_EQ(GetDefaultFormFontSize(), 8);
  uint8_t nine = 9;
  SetDefaults(kFontSizeConfigItem, &nine);
  // 9 × 1280 / 1024 = 11, within the 1024-pixel screen's maximum of 11.
  EXPECT_EQ(app->GetCurrentFontSize(), 11);
  EXPECT_EQ(main.Font()->Size(), 11);
  EXPECT_EQ(form_->Font()->Size(), 11);  // every top-level form follows
  // The same default again changes nothing.
  app->SetCurrentFontSize(9);
  SetDefaults(kFontSizeConfigItem, &nine);
  EXPECT_EQ(app->GetCurrentFontSize(), 9);
  DoneConfigure();
  FreeObject(app);
  Screen()->SetScreenRect(nullptr);
}

TEST_F(FormScaling, AFormShownTheFirstTimeTakesTheApplicationSize) {
  TForm main;
  main.Font()->SetSize(8);
  Application()->SetMainForm(&main);
  auto* app = new TResizeApplication(&main);
  app->SetCurrentFontSize(10);
  auto* later = new TForm;
  later->SetBounds(0, 0, 300, 200);
  later->Font()->SetSize(8);
  later->Show();
  EXPECT_EQ(later->Font()->Size(), 10);
  later->Hide();
  later->Show();  // once only
  EXPECT_EQ(later->Font()->Size(), 10);
  FreeObject(later);
  Application()->SetMainForm(nullptr);
  FreeObject(app);
}

}  // namespace
