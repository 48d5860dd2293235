// Dates and times: time stamps, text both ways, patterns.
#include "platform/rtl/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/date_time_by_runs.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_cast.h"

namespace {

TEST(DateTimeTest, TimeStampsCountFromDayOne) {
  TDateTime d = 0;
  // Day 1 of a time stamp is 1 January of year 1, whereas a TDateTime of zero is 30.12.1899;
  // kDateDelta is the distance between the two counts.
  ASSERT_TRUE(TryEncodeDate(1, 1, 1, d));
  EXPECT_EQ(DateTimeToTimeStamp(d).Date, 1);
  EXPECT_EQ(DateTimeToTimeStamp(0).Date, kDateDelta);  // 30.12.1899
  ASSERT_TRUE(TryStrToDateTime("15.03.2024 10:30:15", d));
  TTimeStamp ts = DateTimeToTimeStamp(d);
  // The time part is in milliseconds since midnight: 37815 seconds become 37815000.
  EXPECT_EQ(ts.Time, (10 * 3600 + 30 * 60 + 15) * 1000);
  EXPECT_DOUBLE_EQ(TimeStampToDateTime(ts), d);
  EXPECT_DOUBLE_EQ(TimeStampToDateTime(MSecsToTimeStamp(TimeStampToMSecs(ts))), d);
  // Before 1899-12-30 the time of day counts away from zero.
  ASSERT_TRUE(TryStrToDateTime("29.12.1899 06:00", d));
  // The whole part -1 is the day and the fraction 0.25 is six hours, so six in the morning is
  // -1.25 and not -0.75.
  EXPECT_DOUBLE_EQ(d, -1.25);
  EXPECT_EQ(DateTimeToTimeStamp(d).Time, 6 * 3600 * 1000);
  EXPECT_DOUBLE_EQ(TimeStampToDateTime(DateTimeToTimeStamp(d)), d);
}

// A stored value may hold any bits: what is no day of the calendar is a
// conversion error, never an undefined cast.
TEST(DateTimeTest, ValuesOutsideTheCalendarAreConversionErrors) {
  // 9999-12-31 and 0001-01-01.
  const double kLastDay = 2958465, kFirstDay = -693593;
  int y = 0, m = 0, d = 0;
  // A time of day on the last date is still inside the calendar; the first refused value at that
  // end is kLastDay + 1.
  DecodeDate(kLastDay + 0.99, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
  DecodeDate(kFirstDay, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
  // The list has values just past both ends of the calendar as well as ones too large for a 64-bit
  // integer: 9.3e18 is slightly above the largest, about 9.22e18.
  for (double bad : {1e300, -1e300, 9.3e18, kLastDay + 1, kFirstDay - 1, std::nan(""),
                     std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(DecodeDate(bad, y, m, d), EConvertError) << bad;
    EXPECT_THROW(DateToStr(bad), EConvertError) << bad;
  }
  EXPECT_THROW(DateTimeToTimeStamp(1e300), EConvertError);
  EXPECT_THROW(DateTimeToTimeStamp(std::nan("")), EConvertError);
  EXPECT_THROW(MSecsToTimeStamp(-1e300), EConvertError);
  EXPECT_THROW(MSecsToTimeStamp(std::nan("")), EConvertError);
}

// The checked conversions of stored floats to integers.
TEST(FloatCastTest, OutOfRangeFloatsAreConversionErrors) {
  // Rounding takes halves away from zero, so -2.5 gives -3, while truncation drops the fraction
  // and gives -2.
  EXPECT_EQ(RoundToInt64(-2.5L), -3);
  EXPECT_EQ(TruncToInt64(-2.5L), -2);
  // The range is not symmetric: -2^63 is a valid result, but +2^63 is one more than INT64_MAX and
  // must be refused.
  EXPECT_EQ(RoundToInt64(-9223372036854775808.0L), INT64_MIN);
  // The second value differs from INT64_MIN by one, which needs a long double with a 64-bit
  // mantissa; with a plain double's precision it would round to INT64_MIN and be in range.
  for (long double bad : {9223372036854775808.0L, -9223372036854775809.0L, 1e300L,
                          static_cast<long double>(std::nan(""))}) {
    EXPECT_THROW(RoundToInt64(bad), EConvertError);
    EXPECT_THROW(TruncToInt64(bad), EConvertError);
  }
}

TEST(DateTimeTest, TextBothWays) {
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  };
  // Dots, slashes and dashes all separate a date. Two-digit years fall in either century: 24 is
  // read as 2024 and 50 as 1950. A time alone lands on day zero, which prints as 30.12.1899.
  const Case cases[] = {
      {"1.2.2024", true, "01.02.2024"},
      {"01/02/24", true, "01.02.2024"},
      {"1-2-50", true, "01.02.1950"},
      {"29.02.2023", false, ""},
      {"31.04.2024", false, ""},
      {"1.2.2024 7:05", true, "01.02.2024 7:05:00"},
      {" 7:05:09 ", true, "30.12.1899 7:05:09"},
      {"1.2.2024 25:00", false, ""},
      {"1.2.2024x", false, ""},
      {"", false, ""},
      {"1.2.10000", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TDateTime v = 0;
    EXPECT_EQ(TryStrToDateTime(c.in, v), c.ok);
    // The output text is compared only after a successful parse; the refused rows leave it empty.
    if (c.ok) {
      EXPECT_EQ(DateTimeToStr(v), c.out);
    }
  }
  TDateTime t = 0;
  // The combined parser takes a time without a date, but the date-only and time-only parsers each
  // refuse the other kind.
  EXPECT_FALSE(TryStrToDate("7:05", t));
  EXPECT_FALSE(TryStrToTime("1.2.2024", t));
}

TEST(DateTimeTest, Patterns) {
  TDateTime v = 0;
  ASSERT_TRUE(TryStrToDateTime("05.03.2024 09:07:02", v));
  EXPECT_EQ(FormatDateTime("d.m.yy", v), "5.3.24");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", v), "2024-03-05 09:07:02");
  // Text in single quotes is copied as it stands. Minutes are n here, because m is the month.
  EXPECT_EQ(FormatDateTime("h 'ч' n 'мин'", v), "9 ч 7 мин");
  // An empty pattern gives the date and the time, with the hour unpadded.
  EXPECT_EQ(FormatDateTime("", v), "05.03.2024 9:07:02");
  EXPECT_EQ(TimeToStr(v), "9:07:02");
}

// The system's own layouts take a short cut; every pattern and value must
// give what the general walk over the pattern gives.
TEST(DateTimeTest, OwnLayoutsWriteWhatTheGeneralWalkWrites) {
  // Near misses stand beside the plain layouts: three or five y, three h, a trailing space, a
  // stray quote, capitals. A short cut that matched too loosely would differ from the general walk
  // on one of them.
  const char* const patterns[] = {
      "dd.mm.yyyy",  "dd/mm/yyyy", "dd-mm-yyyy", "dd1mm2yyyy", "dd'mm'yyyy", "dd.mm.yyy",
      "dd.mm.yyyyy", "DD.MM.YYYY", "h:nn:ss",    "hh:nn:ss",   "h.nn.ss",    "hh:mm:ss",
      "h:nn:s",      "hhh:nn:ss",  "h:nn:ss ",   "hh\"nn:ss",  "H:NN:SS",    "dd.mm.yyyy hh:nn:ss"};
  // Each pair is month and day for the year at the same index below, so the two lists must be
  // changed together. 29 February meets the leap years 4, 2000 and 2024, while 1900, which is not
  // one, gets 28 February and 1 March.
  const std::pair<int, int> days[] = {{1, 1},  {1, 1},  {3, 1},  {12, 31}, {2, 29},
                                      {2, 28}, {3, 1},  {7, 4},  {10, 10}, {12, 31},
                                      {1, 1},  {2, 29}, {2, 29}, {12, 31}};
  const int years[] = {1, 9, 99, 999, 4, 1900, 1900, 1066, 2010, 1899, 2000, 2000, 2024, 9999};
  std::vector<TDateTime> values = {0, 0.5, 1, -1.25, -0.75};
  for (size_t i = 0; i < std::size(years); ++i) {
    TDateTime date = 0;
    ASSERT_TRUE(TryEncodeDate(years[i], days[i].first, days[i].second, date)) << years[i];
    values.push_back(date);
    // The fraction counts away from zero, so it is subtracted from a negative date to stay on the
    // same day. 0.999999 of a day is less than a tenth of a second before midnight, where rounding
    // of the seconds could spill over.
    values.push_back(date >= 0 ? date + 0.999999 : date - 0.999999);
  }
  for (const char* time : {"0:00:00", "9:07:02", "10:00:00", "23:59:59"}) {
    TDateTime t = 0;
    ASSERT_TRUE(TryStrToTime(time, t));
    values.push_back(t);
    values.push_back(45000 + t);
    values.push_back(-600000 + t);
  }
  for (const char* pattern : patterns) {
    for (TDateTime v : values) {
      EXPECT_EQ(FormatDateTime(pattern, v), FormatDateTimeByRuns(pattern, v))
          << pattern << " " << v;
    }
  }
  // The calendar runs from -693593 to 2958465, so one value lies before it and one after; both
  // routes must refuse them alike.
  for (TDateTime outside : {-700000.0, 3000000.0}) {
    EXPECT_THROW(FormatDateTime("dd.mm.yyyy", outside), EConvertError);
    EXPECT_THROW(FormatDateTimeByRuns("dd.mm.yyyy", outside), EConvertError);
  }
  TDateTime first = 0, last = 0;
  ASSERT_TRUE(TryEncodeDate(1, 1, 1, first));
  ASSERT_TRUE(TryEncodeDate(9999, 12, 31, last));
  EXPECT_EQ(DateToStr(first), "01.01.0001");
  EXPECT_EQ(DateToStr(last), "31.12.9999");
  EXPECT_EQ(TimeToStr(last + 0.5), "12:00:00");
}

}  // namespace
