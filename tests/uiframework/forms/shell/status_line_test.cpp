// The main form's status line and clock: panels refreshed at idle time but
// not while a status text shows, the text going refreshes them at once, and
// the clock follows the (test) wall clock.
#include "uiframework/forms/shell/status_line.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/os/wall_clock.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/timers.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Holds a form with the two named controls that the status line and the clock need. The last test
// shows that a form without them is refused.
class StatusLineTest : public WidgetsTest {
 protected:
  void SetUp() override {
    form_ = MakeOwned<TForm>();
    form_->SetBounds(0, 0, 600, 300);
    dock_ = new TPanel(form_.get());
    dock_->SetName("MainMenuDock");
    dock_->SetParent(form_.get());
    dock_->SetAlign(alTop);
    bar_ = new TStatusBar(form_.get());
    bar_->SetName("MainStatusBar");
    bar_->SetParent(form_.get());
    bar_->SetAlign(alBottom);
    // Set before a test creates the status line, whose third panel is built from this global at
    // once.
    DBStationName = "СТОЙКА-1";
  }
  // Runs one idle pass by hand, so a test decides exactly when idle work happens.
  static void Idle() { GetIdleManager(nullptr)->Perform(); }

  // Owns the panel and the bar below, which were created with the form as owner. After
  // form_.reset() both raw pointers dangle.
  Owned<TForm> form_;
  TPanel* dock_ = nullptr;
  TStatusBar* bar_ = nullptr;
};

TEST_F(StatusLineTest, PanelsWaitWhileAStatusTextShows) {
  auto* status = new TMainFormStatusBar(form_.get());
  ASSERT_EQ(bar_->PanelCount(), 3);
  const std::string size = "Размер шрифта: " + std::to_string(form_->Font()->Size());
  EXPECT_EQ(bar_->PanelText(0), size);
  EXPECT_EQ(bar_->PanelText(1), "");  // nobody logged in
  EXPECT_EQ(bar_->PanelWidth(1), 0);
  EXPECT_EQ(bar_->PanelText(2), "Станция: СТОЙКА-1");
  EXPECT_GT(bar_->PanelWidth(2), 20);

  std::string text = "Идёт загрузка";
  SendEvent(GetAppEventList(), kEvStatusTextSet, &text);
  EXPECT_TRUE(bar_->SimplePanel());
  EXPECT_EQ(bar_->SimpleText(), "Идёт загрузка");
  // Font size and station change together, so a refresh would show in panel 0 as well as panel 2.
  form_->Font()->SetSize(form_->Font()->Size() + 3);
  DBStationName = "СТОЙКА-2";
  EXPECT_FALSE(status->IdleClient()->IsActive());
  Idle();
  EXPECT_EQ(bar_->PanelText(0), size);  // not refreshed while the text shows
  EXPECT_EQ(bar_->PanelText(2), "Станция: СТОЙКА-1");

  // No idle pass follows, so the new panel texts can only come from the event itself.
  SendEvent(GetAppEventList(), kEvStatusTextRemoved, nullptr);
  EXPECT_FALSE(bar_->SimplePanel());
  EXPECT_EQ(bar_->PanelText(0), "Размер шрифта: " + std::to_string(form_->Font()->Size()));
  EXPECT_EQ(bar_->PanelText(2), "Станция: СТОЙКА-2");
  EXPECT_TRUE(status->IdleClient()->Enabled);
}

TEST_F(StatusLineTest, ClockFollowsTheWallClock) {
  // 2026-12-18 08:15:30 UTC; the text is in the process's time zone.
  os::ManualWallClock clock(1797581730LL * 1000000000LL);
  clock.permitted = true;
  // Must be in place before the clock is built, because its constructor already writes the caption
  // compared below.
  os::ScopedWallClock scoped(&clock);
  TSClock time(form_.get());
  const std::string first = TSClock::CurrentTimeText();
  EXPECT_EQ(time.Label()->Caption(), first);
  EXPECT_EQ(time.Timer()->Interval(), 100u);
  // 61 seconds, not 60: 08:15:30 becomes 08:16:31, so both the minute and the second differ.
  clock.Set(clock.NowNs() + 61LL * 1000000000LL);
  // Fires the tick directly instead of waiting out the 100 ms interval.
  time.Timer()->Timer();
  EXPECT_NE(time.Label()->Caption(), first);
  EXPECT_EQ(time.Label()->Caption(), TSClock::CurrentTimeText());
}

TEST_F(StatusLineTest, MissingPartsAreNamed) {
  Owned<TForm> bare = MakeOwned<TForm>();
  try {
    Owned<TMainFormStatusBar> status(new TMainFormStatusBar(bare.get()));
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Компонент \"MainStatusBar\" должен быть типа \"TStatusBar\".");
  }
  EXPECT_THROW(TSClock clock(bare.get()), EError);
  InstallDefaultStatusLineContentAndClock(form_.get());
  // The members are destroyed here, inside the test body, and not later with the fixture.
  form_.reset();  // both parts go with the form (the sanitizers watch)
}

}  // namespace
