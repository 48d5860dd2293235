// Hint windows on a test clock: fully visible, fading, gone; one per
// control; placed above the control, or below it at the screen's top; none
// for a control the user cannot see; and the deferred calls of forms.
#include "uiframework/forms/shell/hint_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>

#include "core/idle/idle.h"
#include "platform/os/ticks.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/shell/deferred_calls.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Time moves by hand here: a test advances clock_ and then calls Idle(), whose passes let the
// hints and deferred calls act on the new time.
class HintWindowTest : public WidgetsTest {
 protected:
  void SetUp() override {
    // The pointer is parked in the screen's corner, away from the form at 300, 300, because a hint
    // under the pointer stays however much time passes.
    QCursor::setPos(0, 0);
    form_->SetBounds(300, 300, 400, 200);
    edit_->SetParent(form_.get());
    edit_->SetBounds(20, 80, 150, 24);
    form_->Show();
  }
  // Works with form_ alive or already reset by the test, since Idle() checks for it.
  void TearDown() override {
    clock_.Advance(100000);  // every hint goes
    Idle();
  }
  // Idle passes of the application's manager and of the form's.
  void Idle(int passes = 3) {
    for (int i = 0; i < passes; ++i) {
      Application()->IdleManager()->Perform();
      // Checked on every pass, because some tests reset form_ and go on idling; the application's
      // own manager runs either way.
      if (form_) GetIdleManager(form_.get())->Perform();
    }
  }
  // The order of these members matters: scoped_ takes the address of clock_, and members are
  // destroyed in reverse, so the form goes first, while the test clock is still in place.
  os::ManualClock clock_;
  os::ScopedClock scoped_{&clock_};
  Owned<TForm> form_{new TForm};
  // Owned by form_, so this pointer must not be used once a test has reset the form.
  TEdit* edit_ = new TEdit(form_.get());
};

TEST_F(HintWindowTest, VisibleTwoSecondsThenFadesAndIsGoneAtThree) {
  ShowHintWindow(edit_, "Поле обязательно для заполнения");
  THintMessageHandler* hint = THintMessageHandler::Find(edit_);
  ASSERT_NE(hint, nullptr);
  THintForm* window = hint->HintForm();
  // No time was passed, so this is the default; the fading below is measured against it.
  EXPECT_EQ(window->ShowTime(), 3000);
  EXPECT_TRUE(window->Widget()->isVisible());
  EXPECT_TRUE(window->Widget()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  ASSERT_NE(window->Shadow(), nullptr);
  // The shadow starts 5 pixels further right and is 3 narrower, so it ends 2 pixels beyond the
  // hint's right edge.
  EXPECT_EQ(window->Shadow()->Left(), window->Left() + 5);
  EXPECT_EQ(window->Shadow()->Width(), window->Width() - 3);

  TempDir dir;
  const QImage shot = window->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(dir / "hint.png")));
  // Three pixels on each side are left out, so ink at the very edge does not pass for the text.
  EXPECT_TRUE(Inked(shot, QRect(3, 3, shot.width() - 6, shot.height() - 6)));

  struct Step {
    uint64_t at;
    int opacity;  // -1: gone
  };
  // Opacity falls evenly over the last 1000 ms and is cut to a whole number: at 2500 half of 255
  // gives 127, at 2900 a tenth gives 25. At 3000 the hint is still there with opacity 0; one
  // millisecond later it is gone.
  const Step steps[] = {{1000, 255}, {2000, 255}, {2500, 127}, {2900, 25}, {3000, 0}, {3001, -1}};
  uint64_t now = 0;
  for (const Step& s : steps) {
    // The table holds times since the hint was shown while the clock takes steps, so the
    // difference is advanced: 500 from 2000 to 2500, and 1 for the last row.
    clock_.Advance(s.at - now);
    now = s.at;
    Idle();
    // Looked up anew at each step instead of through the pointer taken above, because the last
    // step expects no handler at all.
    THintMessageHandler* found = THintMessageHandler::Find(edit_);
    if (s.opacity < 0) {
      EXPECT_EQ(found, nullptr) << s.at;
    } else {
      ASSERT_NE(found, nullptr) << s.at;
      EXPECT_EQ(found->HintForm()->Opacity(), s.opacity) << s.at;
    }
  }
}

TEST_F(HintWindowTest, TheMouseOnTheHintKeepsItAndASecondHintReplacesTheFirst) {
  ShowHintWindow(edit_, "Первая", 1000);
  THintForm* first = THintMessageHandler::Find(edit_)->HintForm();
  EXPECT_EQ(first->ShowTime(), 1000);
  // A top-level widget's geometry is in screen coordinates, so its centre can be handed to the
  // pointer as it is.
  QCursor::setPos(first->Widget()->geometry().center());
  clock_.Advance(5000);
  Idle();
  ASSERT_NE(THintMessageHandler::Find(edit_), nullptr) << "the pointer rests on it";
  // No idle pass follows before the second hint, so the first is still up, though long past its
  // 1000 ms, and has to be removed by the replacement.
  QCursor::setPos(0, 0);

  ShowHintWindow(edit_, "Вторая");
  THintMessageHandler* second = THintMessageHandler::Find(edit_);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->HintForm()->HintMessage(), "Вторая");
  // Find() gives a single handler and would not reveal a first window left behind, so the screen's
  // list of forms is counted.
  int shown = 0;
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (As<THintForm>(Screen()->Forms(i)) != nullptr) ++shown;
  EXPECT_EQ(shown, 1);
}

TEST_F(HintWindowTest, PlacedAboveTheControlOrBelowAtTheScreensTop) {
  ShowHintWindow(edit_, "Над полем");
  const QRect edit(edit_->Widget()->mapToGlobal(QPoint(0, 0)), edit_->Widget()->size());
  THintForm* above = THintMessageHandler::Find(edit_)->HintForm();
  EXPECT_EQ(above->Top() + above->Height(), edit.top());
  EXPECT_EQ(above->Left(), edit.left());
  EXPECT_GE(above->Width(), 200 + 6) << "wrapped at least 200 wide";

  // Form and edit both move to the top, which leaves no room above the edit, so the hint has to go
  // below it.
  form_->SetBounds(300, 0, 400, 200);
  edit_->SetTop(0);
  ShowHintWindow(edit_, "Под полем");
  const QRect top(edit_->Widget()->mapToGlobal(QPoint(0, 0)), edit_->Widget()->size());
  THintForm* below = THintMessageHandler::Find(edit_)->HintForm();
  // QRect's bottom() is the last row inside the rectangle (top + height - 1), so the row just
  // under the edit is one further.
  EXPECT_EQ(below->Top(), top.bottom() + 1);

  // Without a control there is nothing to look up with Find(), so this hint is picked out of the
  // screen's forms by its text.
  ShowHintWindow("Без элемента");
  // The work area's centre holds the hint's centre.
  bool centred = false;
  // Each centre is halved in whole numbers, so a width of 207 counts as 103 and centres that agree
  // may still come out one pixel apart.
  const TRect work = Screen()->WorkAreaRect();
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (auto* h = As<THintForm>(Screen()->Forms(i)); h && h->HintMessage() == "Без элемента")
      centred = std::abs(h->Left() + h->Width() / 2 - (work.Left + work.Right) / 2) <= 1;
  EXPECT_TRUE(centred);
}

TEST_F(HintWindowTest, NoHintForADisabledOrHiddenControlButAbortAborts) {
  edit_->SetEnabled(false);
  // The abort does not depend on the hint: EAbort is thrown here although the disabled control
  // gets none, and again below where the hint does appear.
  EXPECT_THROW(AbortWithHint(edit_, "Запрещено", false), EAbort);
  EXPECT_EQ(THintMessageHandler::Find(edit_), nullptr);
  // Enabled again before it is hidden, so that invisibility alone is what holds the next hint
  // back.
  edit_->SetEnabled(true);
  edit_->SetVisible(false);
  ShowHintWindow(edit_, "Не видно");
  EXPECT_EQ(THintMessageHandler::Find(edit_), nullptr);
  edit_->SetVisible(true);
  EXPECT_THROW(AbortWithHint(edit_, "Запрещено", true), EAbort);
  EXPECT_NE(THintMessageHandler::Find(edit_), nullptr);
  // edit_ dies with the form, so from here on the hints are counted through the screen and not
  // looked up by control.
  form_.reset();  // the hint goes with its control
  int left = 0;
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (As<THintForm>(Screen()->Forms(i)) != nullptr) ++left;
  EXPECT_EQ(left, 0);
}

TEST_F(HintWindowTest, HintWhenFormVisibleWaitsForTheFormsIdlePass) {
  // The form has been visible since SetUp, yet the call itself makes no hint; it takes an idle
  // pass.
  ShowHintWhenFormVisible(form_.get(), edit_, "Позже");
  EXPECT_EQ(THintMessageHandler::Find(edit_), nullptr);
  Idle();
  EXPECT_NE(THintMessageHandler::Find(edit_), nullptr);
}

class Counter : public TSBaseClass {
  KALO_CLASS(Counter, TSBaseClass)
 public:
  int calls = 0;
  void Call() { ++calls; }
};

TEST_F(HintWindowTest, FormVisibleCallsAndTheRefresherPeriod) {
  Owned<Counter> counter(new Counter);
  const TObjectProc call = TObjectProc::Bind<&Counter::Call>(counter.get());
  // The form is already visible, so the call is made at once, before CallWhenFormVisible returns.
  CallWhenFormVisible(form_.get(), call);
  EXPECT_EQ(counter->calls, 1);
  Owned<TForm> hidden(new TForm);
  CallWhenFormVisible(hidden.get(), call);
  EXPECT_EQ(counter->calls, 1);
  hidden->Show();
  hidden->Hide();
  hidden->Show();
  // Two Shows of the hidden form add a single call: the first Show uses the request up, and the
  // count is 2, not 3.
  EXPECT_EQ(counter->calls, 2);

  // The period is in seconds: nothing at 1999 ms, one call at 2000. The form is its owner, so no
  // pointer is kept here.
  new TIdleRefresher(form_.get(), 2, call);
  clock_.Advance(1999);
  Idle();
  const int before = counter->calls;
  clock_.Advance(1);
  // Six passes with the clock standing still must give one call, not one a pass.
  Idle(6);
  EXPECT_EQ(counter->calls, before + 1);
  EXPECT_EQ(before, 2) << "not before the period";
  Idle(6);
  EXPECT_EQ(counter->calls, before + 1) << "once a period";
  form_.reset();  // takes the refresher with it
  Idle(6);
  EXPECT_EQ(counter->calls, before + 1);
}

}  // namespace
