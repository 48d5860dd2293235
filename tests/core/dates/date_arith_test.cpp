// Date differences, increments and periods.
#include "core/dates/date_arith.h"

#include <gtest/gtest.h>

#include "core/dates/period.h"

namespace {

TEST(DateArith, DateDiffBorrowsMonthsAndYears) {
  struct Case {
    SDate a, b;
    int days, months, years;
  };
  // In the first case 10 - 15 is negative, so the 28 days of February are added: 23 days, and one
  // month fewer. In the second, January lends 31 days (5 - 10 + 31 = 26), and the months, 2 - 11 -
  // 1 = -10, borrow 12 from the year. From 31 January one month leads to 28 February, and one day
  // more to 1 March.
  const Case cases[] = {
      {DMYtoDate(15, 1, 2020), DMYtoDate(10, 3, 2021), 23, 1, 1},  // borrows February 2021
      {DMYtoDate(10, 11, 2019), DMYtoDate(5, 2, 2020), 26, 2, 0},  // borrows a year
      {DMYtoDate(1, 1, 2000), DMYtoDate(1, 1, 2000), 0, 0, 0},
      // The borrowed February is shorter than the start day: never negative days.
      {DMYtoDate(31, 1, 2021), DMYtoDate(1, 3, 2021), 1, 1, 0},
      {DMYtoDate(5, 3, 2020), DMYtoDate(1, 1, 1990), 4, 2, 30},  // order does not matter
  };
  for (const Case& c : cases) {
    int days, months, years;
    DateDiff(c.a, c.b, days, months, years);
    EXPECT_EQ(days, c.days) << c.a << " " << c.b;
    EXPECT_EQ(months, c.months) << c.a << " " << c.b;
    EXPECT_EQ(years, c.years) << c.a << " " << c.b;
  }
}

TEST(DateArith, DateTimeDiffBorrowsADay) {
  // A day number and the milliseconds since midnight.
  const tSDateTime evening{10, 23 * 3600000};
  const tSDateTime night{11, 1 * 3600000};
  tSDateTime r;
  DateTimeDiff(evening, night, r);
  EXPECT_EQ(r.Date, 0);
  EXPECT_EQ(r.Time, 2 * 3600000);
  // Swapping the arguments gives the same result, so the difference is never negative.
  DateTimeDiff(night, evening, r);
  EXPECT_EQ(r.Date, 0);
  EXPECT_EQ(r.Time, 2 * 3600000);
  // Three days less 3000 ms: one day is borrowed, which leaves 2 days and the rest of a full day.
  DateTimeDiff(tSDateTime{10, 5000}, tSDateTime{13, 2000}, r);
  EXPECT_EQ(r.Date, 2);
  EXPECT_EQ(r.Time, kMsPerDay - 3000);
}

TEST(DateArith, IncDateClampsAndCarries) {
  struct Case {
    SDate date;
    int days, months, years;
    SDate result;
  };
  // A day beyond the end of the target month is cut to its last day. Months carry into years both
  // ways: January 2021 less 13 months is December 2019. In 16 bits, 65530 + 10 would wrap to 4, a
  // valid date early in 1900, so the range has to be checked on a wider value.
  const Case cases[] = {
      {DMYtoDate(31, 1, 2021), 0, 1, 0, DMYtoDate(28, 2, 2021)},
      {DMYtoDate(31, 1, 2020), 0, 1, 0, DMYtoDate(29, 2, 2020)},
      {DMYtoDate(15, 1, 2021), 0, -1, 0, DMYtoDate(15, 12, 2020)},
      {DMYtoDate(15, 1, 2021), 0, -13, 0, DMYtoDate(15, 12, 2019)},
      {DMYtoDate(15, 11, 2021), 0, 14, 0, DMYtoDate(15, 1, 2023)},
      {DMYtoDate(29, 2, 2020), 0, 0, 1, DMYtoDate(28, 2, 2021)},
      {DMYtoDate(28, 2, 2021), 1, 0, 0, DMYtoDate(1, 3, 2021)},
      {DMYtoDate(1, 3, 2021), -1, 0, 0, DMYtoDate(28, 2, 2021)},
      {DMYtoDate(1, 1, 2000), 0, 0, 100, kInvalidSDate},  // beyond 2078
      {kInvalidSDate, 1, 0, 0, kInvalidSDate},
      {65530, 10, 0, 0, kInvalidSDate},  // must not wrap round to 1900
      {1, -2, 0, 0, kInvalidSDate},
      {DMYtoDate(1, 1, 1950), 0, 0, -1900, kInvalidSDate},  // year 50, not 1950
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncDate(c.date, c.days, c.months, c.years), c.result)
        << c.date << " +" << c.days << "d " << c.months << "m " << c.years << "y";
  }
}

// Period texts are OEM (code page 866): г A3, л AB, м AC, д A4; upper case
// Г 83, Л 8B, М 8C, Д 84.
TEST(Period, PeriodToStr) {
  struct Case {
    int y, m, d;
    const char* text;
  };
  // The letter after the years follows Russian counting: 2, 21 and 24 take г, while 0, 5 and 11
  // take л. A year of 100 is stored intact but does not fit the text, which shows asterisks in
  // every part. The literals are split because a hex escape would otherwise swallow the digits
  // that follow it.
  const Case cases[] = {
      {2, 3, 15,
       "2\xA3"
       "3\xAC"
       "15\xA4"},
      {21, 0, 1,
       "21\xA3"
       "0\xAC"
       "1\xA4"},
      {11, 0, 0,
       "11\xAB"
       "0\xAC"
       "0\xA4"},
      {5, 11, 30,
       "5\xAB"
       "11\xAC"
       "30\xA4"},
      {0, 0, 0,
       "0\xAB"
       "0\xAC"
       "0\xA4"},
      {24, 1, 2,
       "24\xA3"
       "1\xAC"
       "2\xA4"},
      {100, 0, 0, "**\xAB**\xAC**\xA4"},
  };
  for (const Case& c : cases) {
    const uint16_t period = YMDToPeriod(c.y, c.m, c.d);
    EXPECT_EQ(YearInPeriod(period), c.y);
    EXPECT_EQ(MonthInPeriod(period), c.m);
    EXPECT_EQ(DayInPeriod(period), c.d);
    EXPECT_EQ(PeriodToStr(period), c.text) << c.y << " " << c.m << " " << c.d;
  }
}

TEST(Period, StrToPeriod) {
  struct Case {
    const char* text;
    uint16_t period;
  };
  // Each number needs its letter after it, parts left out count as 0, and an empty text is
  // therefore the period 0, not an error.
  const Case cases[] = {
      {"2\xA3"
       "3\xAC"
       "15\xA4",
       YMDToPeriod(2, 3, 15)},
      {" 2 \x83 3 \x8C 15 \x84 ", YMDToPeriod(2, 3, 15)},  // blanks and upper case
      {"11\xAB", YMDToPeriod(11, 0, 0)},
      {"30\xA4"
       "1\xA3",
       YMDToPeriod(1, 0, 30)},  // any order
      {"", 0},
      {"12\xAC", kInvalidPeriod},   // months 0 .. 11
      {"31\xA4", kInvalidPeriod},   // days 0 .. 30
      {"100\xA3", kInvalidPeriod},  // years 0 .. 99
      {"5", kInvalidPeriod},        // a number without its letter
      {"5x", kInvalidPeriod},
      {"\xA3", kInvalidPeriod},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToPeriod(c.text), c.period) << c.text;
  }
  // One value has months of 0, the other has the largest value of every part.
  for (uint16_t period : {YMDToPeriod(21, 0, 1), YMDToPeriod(99, 11, 30)}) {
    EXPECT_EQ(StrToPeriod(PeriodToStr(period)), period);
  }
}

TEST(Period, DatesAndPeriods) {
  const SDate from = DMYtoDate(15, 1, 2020);
  const SDate to = DMYtoDate(10, 3, 2021);
  EXPECT_EQ(CalcPeriod(from, to), YMDToPeriod(1, 1, 23));
  // Years and months are added before days: 15 January 2020 becomes 15 February 2021, and 23 days
  // later it is 10 March. Adding the days first would end on 7 March.
  EXPECT_EQ(AddPeriodToDate(from, YMDToPeriod(1, 1, 23)), to);
  const SDate endOfJanuary = DMYtoDate(31, 1, 2021);
  const SDate firstOfMarch = DMYtoDate(1, 3, 2021);
  // The pair must also agree where the month end is cut: 31 January plus one month is 28 February,
  // plus one day is 1 March.
  EXPECT_EQ(AddPeriodToDate(endOfJanuary, CalcPeriod(endOfJanuary, firstOfMarch)), firstOfMarch);
}

}  // namespace
