// Day numbers, validation messages, conversions to the floating form and the
// older day numbers.
#include "core/dates/sdate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/dates/old_sdate.h"
#include "core/exceptions/exceptions.h"

namespace {

// Numbers count days from 31 December 1899, so 28 February 1900 is 31 + 28 = 59. The two-digit row
// works out as 20 years of 365 days, plus 4 leap days (1904 to 1916), plus 1, which is 7305 for 1
// January 1920. Every refused date gives 65535, while 0 stays a valid result meaning the null
// date.
TEST(SDate, DayNumbersAtTheLimits) {
  struct Case {
    int d, m, y;
    SDate date;
  };
  const Case cases[] = {
      {0, 0, 0, 0},           // the null date
      {31, 12, 1899, 0},      // its calendar form
      {1, 1, 1900, 1},        // day one
      {28, 2, 1900, 59},      // 1900 is not a leap year ...
      {1, 3, 1900, 60},       // ... so March follows the 28th
      {29, 2, 1900, 65535},   // and its 29 February is invalid
      {29, 2, 2000, 36584},   // 2000 is a leap year
      {31, 12, 2078, 65379},  // MaxDate
      {1, 1, 2079, 65535},    // beyond the accepted years
      {1, 1, 20, 7305},       // two-digit years mean 19xx
      {32, 1, 2000, 65535},  {1, 0, 2000, 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DMYtoDate(c.d, c.m, c.y), c.date) << c.d << "." << c.m << "." << c.y;
  }
  // Ties the constant to the conversion, so that changing the last accepted year in one place
  // alone is noticed.
  EXPECT_EQ(MaxDate, DMYtoDate(31, 12, 2078));
}

// The way back is wider than the way in: 65534 still decodes to 4 June 2079, a year DMYtoDate
// refuses. A decoded date therefore need not encode again.
TEST(SDate, CalendarOfDayNumbers) {
  struct Case {
    SDate date;
    int d, m, y;
  };
  const Case cases[] = {
      {0, 31, 12, 1899},     {1, 1, 1, 1900},
      {65379, 31, 12, 2078}, {65534, 4, 6, 2079},  // the last representable day lies beyond MaxDate
      {65535, 0, 0, 0},                            // invalid
  };
  for (const Case& c : cases) {
    int d, m, y;
    DateToDMY(c.date, d, m, y);
    EXPECT_EQ(d, c.d) << c.date;
    EXPECT_EQ(m, c.m) << c.date;
    EXPECT_EQ(y, c.y) << c.date;
  }
  // References to uint16_t cannot bind to int parameters, so this call goes through an overload of
  // its own and needs its own check.
  uint16_t d, m, y;
  DateToDMY(36584, d, m, y);
  EXPECT_EQ(d, 29);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(y, 2000);
  // The null date is recognised by its calendar form. Three zeros are what the invalid number
  // decodes to, so they do not count here, although DMYtoDate accepts them as day 0.
  EXPECT_TRUE(IsNullDMY(31, 12, 1899));
  EXPECT_FALSE(IsNullDMY(0, 0, 0));
}

TEST(SDate, ValidationMessagesNameTheWrongPart) {
  struct Case {
    int d, m, y;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {0, 1, 2000, "",
       "Значение даты указано неверно: день месяца (указано 0) не может быть меньше 1."},
      {1, 13, 2000, "01/13/2000",
       "Значение даты 01/13/2000 указано неверно: номер месяца (указано 13) должен быть числом от "
       "1 "
       "до 12."},
      {1, 1, 2079, "",
       "Значение даты указано неверно: значение года (указано 2079) должно быть числом от 1900 до "
       "2078."},
      {31, 2, 2020, "",
       "Значение даты указано неверно: указанный день месяца (31) превышает количество дней в этом "
       "месяце - 29."},
      // The day is checked first, the month before the year.
      {-1, 0, 3000, "",
       "Значение даты указано неверно: день месяца (указано -1) не может быть меньше 1."},
      {5, 0, 3000, "x",
       "Значение даты x указано неверно: номер месяца (указано 0) должен быть числом от 1 до 12."},
  };
  // The whole text is compared: the caller's text goes in after the second word when there is one,
  // and an empty text leaves no double blank behind.
  for (const Case& c : cases) {
    try {
      ValidDateE(c.d, c.m, c.y, c.text);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EInvalidDate& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_FALSE(e.GetExceptionFlag(0)) << "an invalid date is not logged";
    }
  }
  // The calendar form of the null date passes, although 1899 lies below the range of years named
  // in the messages.
  EXPECT_NO_THROW(ValidDateE(31, 12, 1899, ""));
  EXPECT_NO_THROW(ValidDateE(29, 2, 24, ""));  // 1924 is a leap year
}

TEST(SDate, FloatingFormAndTimeOfDay) {
  // The floating form runs one day ahead of the day number, so day 1 is 2.0. Both 0 and 1.0 come
  // back as the null date, and a negative value such as -5.0 is refused.
  EXPECT_EQ(SDateToDateTime(1), 2.0);  // 1 January 1900
  EXPECT_EQ(DateTimeToSDate(0), 0);
  EXPECT_EQ(DateTimeToSDate(1.0), 0);
  EXPECT_EQ(DateTimeToSDate(2.75), 1);
  // The fraction is the part of the day in seconds: 0.75 * 86400 = 64800, or 18 hours.
  EXPECT_EQ(DateTimeToSTime(2.75), 18 * 3600);
  EXPECT_EQ(STimeToDateTime(12 * 3600), 0.5);
  EXPECT_THROW(DateTimeToSDate(-5.0), EInvalidDate);
  // A damaged floating value is refused, never decoded into another day.
  const double inf = std::numeric_limits<double>::infinity();
  // Converting a double to an integer that cannot hold it is undefined in C++, so the range has to
  // be tested before the conversion. NaN fails every ordered comparison, so a test written as "too
  // small or too large" would let it through.
  for (double far : {1e300, -1e300, inf, std::nan("")}) {
    EXPECT_THROW(DateTimeToSDate(far), EInvalidDate) << far;
    EXPECT_THROW(DateTimeToSDateTime(far), EInvalidDate) << far;
  }
  // The time of day reports a damaged value by its return value, where the date conversions throw.
  EXPECT_EQ(DateTimeToSTime(inf), kNoTime);
  EXPECT_EQ(DateTimeToSTime(std::nan("")), kNoTime);

  // Day 36584 becomes 36585.0, and the added 0.25 is 21600 seconds, or 6 hours. A quarter is exact
  // in binary, so the sum can be compared with == below.
  const tSDateTime moment = DateTimeToSDateTime(SDateToDateTime(36584) + 0.25);
  EXPECT_EQ(moment.Date, 36584);
  EXPECT_EQ(moment.Time, 6 * 3600);
  EXPECT_EQ(SDateTimeToDateTime(moment), 36585.25);

  // Times wrap at a full day: 25 hours is 90000 - 86400 = 3600, and 23:59:60 is 86400, which
  // becomes 0.
  EXPECT_EQ(HMStoTime(25, 0, 0), 3600);
  EXPECT_EQ(HMStoTime(23, 59, 60), 0);
  int h, m, s;
  // 3723 = 1 * 3600 + 2 * 60 + 3, packed below as 10203 so that one comparison covers all three
  // parts.
  TimeToHMS(3723, h, m, s);
  EXPECT_EQ(h * 10000 + m * 100 + s, 10203);
  TimeToHMS(kNoTime, h, m, s);
  EXPECT_EQ(h + m + s, 0);
}

TEST(SDate, DaysOfTheWeek) {
  EXPECT_EQ(SDayOfWeek(0), 0);  // 31 December 1899 was a Sunday
  EXPECT_EQ(SDayOfWeek(1), 1);
  // The two functions number the same week differently: Sunday is 0 in the first and 6 in the
  // second.
  EXPECT_EQ(DayOfWeekR(1), 0);  // Monday first
  EXPECT_EQ(DayOfWeekR(0), 6);
  EXPECT_EQ(DayOfWeekR(DMYtoDate(5, 3, 2020)), 3);  // a Thursday
}

TEST(SDate, ClockAgreesWithItself) {
  tSDateTime now;
  CurrentDateTimeMs(now);
  EXPECT_NE(now.Date, kInvalidSDate);
  EXPECT_GE(now.Time, 0);
  // The time here is in milliseconds, unlike the seconds of the conversions above.
  EXPECT_LT(now.Time, kMsPerDay);
  SetStartDateTime();
  EXPECT_EQ(DMYtoDate(StartDay, StartMonth, StartYear), StartRDate);
}

TEST(OldSDate, ConvertsAroundTheMissingLeapDay) {
  // Old numbers up to 10285 lose 10226 and those from 10286 on lose 10227, so 10285 and 10286 both
  // become 59 and 40000 becomes 29773. Around the start, 10226 gives 1 rather than 0, and the
  // small values 0 and 1 stay as they are, as does the invalid 65535.
  const std::pair<SDate, SDate> cases[] = {
      {0, 0},      {65535, 65535}, {1, 1},      {10226, 1},     {10227, 1},
      {10285, 59}, {10286, 59},    {10287, 60}, {40000, 29773},
  };
  for (const auto& [old, converted] : cases) {
    EXPECT_EQ(ConvertOldSDateValue(old), converted) << old;
  }
}

}  // namespace
