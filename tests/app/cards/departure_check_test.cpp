// The departure check as the card's dialog asks it, at 09:00 on 10 June 2025.
#include "app/cards/departure_check.h"

#include <gtest/gtest.h>

#include "tests/support/table_rows.h"

namespace {

using testsupport::Day;

TDateTime At(int Hour) { return Hour / 24.0; }

TEST(DepartureCheck, OneTableOfTheMessagesInTheirOrder) {
  const TDateTime today = Day(2025, 6, 10);
  const TDateTime now = today + At(9);
  struct Case {
    TDepartureInput in;
    TDepartureVerdict out;
    const char* why;
  };
  const TDepartureInput registered{0, 0, Day(2025, 6, 1), 0, 0};
  auto with = [&](TDateTime date, TDateTime time, TDateTime validity = 0, TDateTime stay = 0) {
    TDepartureInput in = registered;
    in.Date = date;
    in.Time = time;
    in.Validity = validity;
    in.Stay = stay;
    return in;
  };
  const Case cases[] = {
      {with(0, 0), {}, "both empty: the departure is cleared"},
      {with(0, At(8)), {daBackToDate, _SDepartureDateMissing, false}, "a time without a date"},
      {with(today + 1, 0), {daBackToDate, _SDepartureInFuture, false}, "tomorrow"},
      {with(today, At(10)), {daBackToTime, _SDepartureInFuture, false}, "later today"},
      {with(today, At(9)), {}, "now"},
      {with(Day(2025, 5, 31), At(12)),
       {daBackToDate, _SDepartureBeforeRegistration, false},
       "before the registration"},
      {with(today - 1, At(10), Day(2025, 6, 8), Day(2025, 6, 5)),
       {daBackToDate, _SDepartureAfterValidity, true},
       "after the document's validity (asked before the stay)"},
      {with(today - 1, At(10), 0, Day(2025, 6, 5)),
       {daBackToDate, _SDepartureAfterStay, true},
       "after the declared stay"},
      {with(today - 1, At(8)), {daBackToDate, _SDepartureLate, true}, "yesterday 08:00"},
      {with(today - 1, At(10)), {}, "yesterday 10:00"},
      {with(today - 1, 0), {daBackToDate, _SDepartureLate, true}, "yesterday, no time: midnight"},
  };
  for (const Case& c : cases) {
    const TDepartureVerdict got = CheckDeparture(c.in, now);
    EXPECT_EQ(got.Answer, c.out.Answer) << c.why;
    EXPECT_EQ(got.Message, c.out.Message) << c.why;
    EXPECT_EQ(got.Warning, c.out.Warning) << c.why;
  }
}

}  // namespace
