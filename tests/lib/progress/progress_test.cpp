/*
 * Checks a progress against a display that answers its events: when ratios, updates and cached
 * texts are sent, when a cancel counts, and how a delayed window appears. Time comes from a manual
 * clock, so the tests step exactly to either side of each limit. A progress with no display at
 * all, and the creation of windows through the application's event, are covered too.
 */
#include "lib/progress/progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/core_unit.h"
#include "lib/lib_unit.h"
#include "tests/lib/progress/progress_display.h"

namespace progress_test {
namespace {

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCore();
    StartLib(false);
    // The clock is shared by the tests and keeps what earlier ones added, so each starts again
    // from the same count.
    gClock.Set(10000);
    display.reset(new TDisplay);
    progress.reset(new tProgress);
    display->Attach(progress.get());
  }
  void TearDown() override {
    progress.reset();
    display.reset();
    StopLib();
    StopCore();
  }

  // Declared first, so the manual clock is in place before SetUp creates the progress and stays
  // until the other members are gone.
  os::ScopedClock useClock_{&gClock};
  Owned<TDisplay> display;
  Owned<tProgress> progress;
};

TEST_F(ProgressTest, RatioIsSentOnlyWhenItMovesByAStep) {
  progress->SetCurrent(10);
  // Drops what the first change sent, so that the checks below see only their own events.
  display->ratios.clear();
  progress->SetCurrent(10);
  EXPECT_TRUE(display->ratios.empty());
  progress->SetCurrent(11);
  ASSERT_EQ(display->ratios.size(), 1u);
  EXPECT_FLOAT_EQ(display->ratios[0], 0.11f);

  // A range of 1000: a change of 4 stays inside one 1/200 step, 5 leaves it.
  progress->SetMax(1000);
  progress->SetCurrent(0);
  display->ratios.clear();
  progress->SetCurrent(4);
  EXPECT_TRUE(display->ratios.empty());
  progress->SetCurrent(5);
  EXPECT_EQ(display->ratios.size(), 1u);
}

TEST_F(ProgressTest, UpdateRatioIgnoresValuesOutsideTheRange) {
  progress->SetCurrent(30);
  // NaN needs its own case because each ordered comparison with it is false, so a plain check for
  // below 0 or above 1 would let it through. A rejected value is no cancel, hence the true result.
  for (float x : {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_TRUE(progress->UpdateRatio(x)) << x;
    EXPECT_EQ(progress->Current(), 30) << x;
  }
  progress->SetMin(100);
  progress->SetMax(300);
  progress->SetRatio(0.25f);
  // 100 + 0.25 * (300 - 100) = 150.
  EXPECT_EQ(progress->Current(), 150);
  EXPECT_FLOAT_EQ(progress->GetRatio(), 0.25f);
  progress->SetMax(100);
  EXPECT_EQ(progress->GetRatio(), 0.0f);  // empty range

  // The widest range: the ends are reached without overflowing.
  progress->SetMin(std::numeric_limits<int>::min());
  progress->SetMax(std::numeric_limits<int>::max());
  progress->SetRatio(1.0f);
  EXPECT_EQ(progress->Current(), std::numeric_limits<int>::max());
  progress->SetRatio(0.0f);
  EXPECT_EQ(progress->Current(), std::numeric_limits<int>::min());
}

TEST_F(ProgressTest, CancelCountsOnlyWhenAllowedAndConfirmed) {
  display->cancel = true;
  EXPECT_TRUE(progress->Update());  // switch 2 off: the answer is ignored
  EXPECT_TRUE(display->question.empty());

  display->AllowCancel();
  display->confirm = false;
  // Moves past the throttle; otherwise the next Update would not ask the display again.
  gClock.Advance(400);
  EXPECT_TRUE(progress->Update());
  EXPECT_EQ(display->question, tProgress::kCancelQuestion);

  display->confirm = true;
  gClock.Advance(400);
  EXPECT_FALSE(progress->Update());
  gClock.Advance(400);
  // The same confirmed cancel that Update reports as false leaves SetCurrent as an exception.
  EXPECT_THROW(progress->SetCurrent(5), EAbort);

  progress->SetAskBeforeCancel(false);
  display->question.clear();
  // A refusal is set up on purpose: with asking turned off it must have no effect.
  display->confirm = false;
  gClock.Advance(400);
  EXPECT_FALSE(progress->Update());
  EXPECT_TRUE(display->question.empty());
}

TEST_F(ProgressTest, UpdatesAreThrottled) {
  progress->Update();
  // 333 ticks after an update the next one is still held back; at 334 it goes through.
  gClock.Advance(333);
  progress->Update();
  EXPECT_EQ(display->updates, 1);
  gClock.Advance(1);
  progress->Update();
  EXPECT_EQ(display->updates, 2);
  // DoUpdate reaches the display although no time has passed since the last update.
  progress->DoUpdate(false);
  EXPECT_EQ(display->updates, 3);
}

TEST_F(ProgressTest, CachedTextHeldBackReachesTheDisplayLater) {
  progress->SetCachedText("one");
  gClock.Advance(100);
  // Only 100 ticks after "one", so the text is kept in the progress and not sent.
  progress->SetCachedText("two");
  EXPECT_EQ(display->texts, std::vector<std::string>{"one"});
  EXPECT_EQ(progress->CachedText(), "two");
  gClock.Advance(400);
  progress->Update();
  // Update does not send the waiting text, even after the delay.
  EXPECT_EQ(display->texts.size(), 1u);
  // Setting the position to its present value is enough to send it.
  progress->SetCurrent(progress->Current());
  EXPECT_EQ(display->texts, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(progress->Text(), "two");
}

TEST_F(ProgressTest, SwitchesAskTheDisplay) {
  EXPECT_FALSE(progress->GetSwitch(1));
  progress->Show();
  EXPECT_TRUE(progress->GetSwitch(1));
  progress->SetSwitch(3, true);
  EXPECT_TRUE(progress->GetSwitch(3));
  progress->SetSwitch(4, true);  // no such switch
  EXPECT_FALSE(progress->GetSwitch(4));
}

// Stands outside the fixture so that no display is attached. Window creation then gives null,
// updates carry on, a cancel question counts as confirmed and a switch reads as off.
TEST(ProgressNoDisplayTest, NobodyAnsweringIsAValidOutcome) {
  StartCore();
  StartLib(false);
  tStandardProgressParams params;
  StandardProgressParams(params);
  EXPECT_EQ(params.Caption, "Подождите...");
  EXPECT_EQ(CreateProgressWindow(params), nullptr);
  EXPECT_EQ(CreateProgressWindowDef("c", "t", true, 0), nullptr);
  EXPECT_EQ(MakeWaitWindow("t"), nullptr);
  Owned<tProgress> lone(new tProgress);
  EXPECT_TRUE(lone->UpdateText("x"));
  EXPECT_TRUE(lone->DoUpdate(false));
  EXPECT_TRUE(lone->ConfirmCancel("?"));
  EXPECT_FALSE(lone->GetSwitch(2));
  // Freed by hand, because at the end of the scope the library and the core would already have
  // stopped.
  lone.reset();
  StopLib();
  StopCore();
}

std::string lastCaption;

// The application side: answers the creation request with a progress bound
// to the display given as the handler's data.
void CreateWithDisplay(void* data, TComEvent& event) {
  auto* request = static_cast<tEvent_CreateProgress*>(event.Data);
  lastCaption = request->Params->Caption;
  request->Result = new tProgress;
  // Attached before the handler returns, so the text given at creation already reaches the
  // display.
  static_cast<TDisplay*>(data)->Attach(request->Result);
}

TEST_F(ProgressTest, DelayedWindowShowsAtTheFirstUpdateAfterTheDelay) {
  InstallAppEventHandler(kEvCreateProgress, ProcToEventHandler(display.get(), &CreateWithDisplay));
  Owned<tProgress> p = CreateProgressWindowDef("Caption", "Text", false, 500);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(lastCaption, "Caption");
  EXPECT_EQ(display->texts.back(), "Text");
  EXPECT_FALSE(display->Visible());
  EXPECT_TRUE(display->switches[std::string(kEvProgressSwitch3)]);
  gClock.Advance(499);
  // Called in place of Update so that the throttle plays no part and only the delay of 500
  // decides: 499 is too early, one more tick shows the window.
  p->DoUpdate(false);
  EXPECT_FALSE(display->Visible());
  gClock.Advance(1);
  p->DoUpdate(false);
  EXPECT_TRUE(display->Visible());
  // The helper has gone: hiding again stays hidden.
  p->Hide();
  gClock.Advance(1000);
  p->UpdateE();
  EXPECT_FALSE(display->Visible());

  // A helper still waiting dies with its progress.
  TProgressDelayHelper::CreateNew(p.get(), 10000);
  p.reset();

  Owned<tProgress> wait = MakeWaitWindow("wait");
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(lastCaption, "Подождите");
  EXPECT_TRUE(display->Visible());
  // The handler carries a pointer to the display, which TearDown frees, so it must not stay
  // installed.
  RemoveAppEventHandler(kEvCreateProgress, ProcToEventHandler(display.get(), &CreateWithDisplay));
}

}  // namespace
}  // namespace progress_test
