/*
 * Checks the interval timer and its wording of durations. A manual tick clock replaces the real
 * one, so elapsed time moves only when the test advances it, and the results must match to the
 * millisecond.
 */
#include "dblayer/startup/interval_timer.h"

#include <gtest/gtest.h>

#include "platform/os/codepage.h"
#include "platform/os/ticks.h"

namespace {

TEST(IntervalTimer, ElapsedTimeRestAndAlarmFollowTheTickClock) {
  os::ManualClock clock(86399000);
  os::ScopedClock scoped(&clock);
  dbtimer::TTimer timer;
  timer.SetInteval(2000);
  timer.SetTimer();
  EXPECT_EQ(timer.GetTimer(), 0);
  clock.Advance(1500);  // the tick clock knows no midnight
  EXPECT_EQ(timer.GetTimer(), 1500);
  EXPECT_EQ(timer.TimeRest(), 500);
  EXPECT_FALSE(timer.Alarm());
  clock.Advance(499);
  EXPECT_FALSE(timer.Alarm());
  clock.Advance(1);
  EXPECT_TRUE(timer.Alarm());
  clock.Advance(3500);
  EXPECT_EQ(timer.TimeRest(), -3500);
  // By now 1500 + 499 + 1 + 3500 = 5500 ms have passed, which the text rounds to 6 seconds.
  EXPECT_EQ(timer.GetTimerStr(), os::AnsiToOem("6 сек."));
}

TEST(IntervalTimer, DurationsInWords) {
  const struct {
    int64_t ms;
    const char* text;
  } cases[] = {
      {0, "0 сек."},
      {4400, "4 сек."},
      {59400, "59 сек."},
      {59500, "1 мин. 00 сек."},
      {600000, "10 мин. 00 сек."},
      {3723000, "1 час. 02 мин. 03 сек."},
      {36005000, "10 час. 00 мин. 05 сек."},
  };
  // Rounding to whole seconds comes before the split into units: 59400 gives 59 seconds, while
  // 59500 becomes 60 and carries into one minute.
  for (const auto& c : cases) EXPECT_EQ(dbtimer::EasyTime(c.ms), os::AnsiToOem(c.text)) << c.ms;
}

}  // namespace
