// Letter-position formats of dates and times, and the date in words.
#include "core/dates/date_format.h"

#include <gtest/gtest.h>

#include "core/dates/date_format_by_runs.h"
#include "core/exceptions/exceptions.h"

namespace {

// Restores the run time's separators after a test that changes them.
class DateFormatTest : public ::testing::Test {
 protected:
  // The start date supplies the defaults for parts that a text or format lacks, so it is fixed
  // here to keep the expected values the same on every day.
  void SetUp() override {
    savedDate_ = DateSeparator;
    savedTime_ = TimeSeparator;
    StartDay = 17;
    StartMonth = 8;
    StartYear = 2021;
  }
  void TearDown() override {
    DateSeparator = savedDate_;
    TimeSeparator = savedTime_;
  }
  char savedDate_ = 0;
  char savedTime_ = 0;
};

const SDate k5March2020 = DMYtoDate(5, 3, 2020);

TEST_F(DateFormatTest, WritesDates) {
  struct Case {
    const char* fmt;
    SDate date;
    bool showNull;
    char separator;
    const char* text;
  };
  // Small letters pad with zeros and capitals with blanks. An invalid date is blank even with
  // showNull, while the null date is blank only without it and is otherwise written as 31/12/1899.
  const Case cases[] = {
      {"dd/mm/yyyy", k5March2020, false, '.', "05/03/2020"},
      {"DD.MM.YY", k5March2020, false, '.', " 5/ 3/20"},  // the separator becomes "/"
      {"dd.mm.yyyy", k5March2020, false, '/', "05.03.2020"},
      {"yy", DMYtoDate(1, 1, 2024), false, '.', "24"},  // digits that do not fit are dropped
      {"d-m", k5March2020, false, '.', "5-3"},
      {"dd/mm/yyyy", kInvalidSDate, true, '.', "  /  /    "},
      {"dd/mm/yyyy", kNullSDate, false, '.', "  /  /    "},
      {"DD.MM.YYYY", kNullSDate, false, '.', "  /  /    "},
      {"dd/mm/yyyy", kNullSDate, true, '.', "31/12/1899"},
      {"dd/mm/yyyy", 65534, false, '.', "04/06/2079"},
      {"Дата: dd/mm/yyyy г.", k5March2020, false, '-', "Дата: 05/03/2020 г."},
  };
  for (const Case& c : cases) {
    // Only the character equal to DateSeparator is turned into "/" in the output. With "/" as the
    // separator, the dots of a format stay dots.
    DateSeparator = c.separator;
    EXPECT_EQ(DateToDateString(c.fmt, c.date, c.showNull), c.text) << c.fmt;
  }
}

TEST_F(DateFormatTest, ReadsDatesWithDefaultsAndErrorValues) {
  struct Case {
    const char* fmt;
    const char* text;
    int d, m, y;
    bool valid;
  };
  // The default day is 1, not StartDay, while month and year come from the start date. A year of
  // two digits is returned as it stands, 20 and not 1920.
  const Case cases[] = {
      {"dd/mm/yyyy", "05/03/2020", 5, 3, 2020, true},
      {"dd.mm.yyyy", " 5. 3.2020", 5, 3, 2020, true},
      {"dd/mm/yy", "05/03/20", 5, 3, 20, true},
      // A text of another length keeps every default: day 1 of the start month.
      {"dd/mm/yyyy", "5/3/2020", 1, 8, 2021, true},
      // Parts missing from the format keep their defaults too.
      {"mm/yyyy", "03/2020", 1, 3, 2020, true},
      // An unreadable part gives -1.
      {"dd/mm/yyyy", "0x/03/2020", -1, 3, 2020, false},
      {"dd/mm/yyyy", "  /  /    ", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    int d, m, y;
    // The parts are filled in even when the result is false, so they are compared in every case.
    EXPECT_EQ(DateStringToDMY(c.fmt, c.text, d, m, y), c.valid) << c.text;
    EXPECT_EQ(d, c.d) << c.text;
    EXPECT_EQ(m, c.m) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
  }
}

// The usual layouts take a short cut; every layout, date and separator must
// give what the general walk over the letter runs gives.
TEST_F(DateFormatTest, UsualLayoutsWriteWhatTheGeneralWalkWrites) {
  // Besides the usual layouts there are near misses: swapped or repeated parts, a year of three or
  // five letters, a trailing blank. A short cut that matched too loosely would differ on these.
  const char* const formats[] = {"dd/mm/yyyy", "dd.mm.yyyy", "dd/mm/yy",    "dd.mm.yy",
                                 "dd-mm-yyyy", "dd1mm2yyyy", "dd mm yy",    "DD/MM/YYYY",
                                 "d/m/yyyy",   "dd/mm/yyy",  "dd/mm/yyyyy", "mm/dd/yyyy",
                                 "dd/dd/yyyy", "dd/mm/yyyy "};
  // Both special values, leap and ordinary Februaries, one-digit parts that need padding, and the
  // days on either side of MaxDate.
  const SDate dates[] = {kNullSDate,
                         kInvalidSDate,
                         1,
                         DMYtoDate(9, 9, 1909),
                         DMYtoDate(29, 2, 1904),
                         DMYtoDate(28, 2, 1900),
                         DMYtoDate(1, 3, 1900),
                         DMYtoDate(29, 2, 2000),
                         DMYtoDate(29, 2, 2024),
                         DMYtoDate(31, 12, 1999),
                         DMYtoDate(10, 10, 2010),
                         MaxDate,
                         static_cast<SDate>(MaxDate + 1),
                         65534};
  // The digit 1 as separator also occurs inside written dates and in the format "dd1mm2yyyy", so
  // replacing it in the finished text instead of in the format would spoil the digits.
  for (char separator : {'.', '/', '1'}) {
    DateSeparator = separator;
    for (const char* fmt : formats) {
      for (SDate date : dates) {
        for (bool showNull : {false, true}) {
          EXPECT_EQ(DateToDateString(fmt, date, showNull),
                    DateToDateStringByRuns(fmt, date, showNull))
              << fmt << " " << date << " separator " << separator << " showNull " << showNull;
        }
      }
    }
  }
  // Fixed texts as well, because the comparison above would not notice a mistake that both ways
  // share.
  DateSeparator = '.';
  EXPECT_EQ(DateToDateString("dd.mm.yyyy", DMYtoDate(29, 2, 2024), false), "29/02/2024");
  EXPECT_EQ(DateToDateString("dd.mm.yy", DMYtoDate(1, 1, 1900), false), "01/01/00");
  EXPECT_EQ(DateToDateString("dd.mm.yyyy", kNullSDate, false), "  /  /    ");
}

TEST_F(DateFormatTest, DateTextToDayNumber) {
  EXPECT_EQ(DateStringToDateE("dd/mm/yyyy", "05/03/2020"), k5March2020);
  // On the way to a day number a year of two digits is taken as 19xx.
  EXPECT_EQ(DateStringToDate("dd/mm/yy", "01/01/20"), DMYtoDate(1, 1, 1920));
  // DateStringToDate reports an impossible date by its return value, whereas DateStringToDateE
  // raises an exception that names the reason.
  EXPECT_EQ(DateStringToDate("dd/mm/yyyy", "31/02/2020"), kInvalidSDate);
  EXPECT_EQ(DateStringToDate("dd/mm/yyyy", "  /  /    "), kInvalidSDate);
  try {
    DateStringToDateE("dd/mm/yyyy", "31/02/2020");
    ADD_FAILURE();
  } catch (const EInvalidDate& e) {
    EXPECT_EQ(e.Message(),
              "Значение даты 31/02/2020 указано неверно: указанный день месяца (31) превышает "
              "количество дней в этом месяце - 29.");
  }
  // A date written and read back in the same format is the same day.
  for (SDate date : {SDate{1}, k5March2020, MaxDate}) {
    EXPECT_EQ(DateStringToDate("dd/mm/yyyy", DateToDateString("dd/mm/yyyy", date, false)), date);
  }
}

TEST_F(DateFormatTest, DateOfAFloatingValue) {
  // The fraction is the time of day, here 18:00, and does not affect the date.
  EXPECT_EQ(DateToString(SDateToDateTime(k5March2020) + 0.75), "05/03/2020");
  EXPECT_EQ(DateToString(0), "  /  /    ");
  EXPECT_THROW(DateToString(-10.0), EInvalidDate);
}

TEST_F(DateFormatTest, FullDateUsesTheGenitive) {
  // The day takes two places, with a blank before a single digit.
  EXPECT_EQ(FullDate(k5March2020), " 5 марта 2020 года");
  EXPECT_EQ(FullDate(DMYtoDate(1, 1, 1900)), " 1 января 1900 года");
  EXPECT_EQ(FullDate(DMYtoDate(31, 5, 2001)), "31 мая 2001 года");
  EXPECT_EQ(FullDate(DMYtoDate(12, 8, 1999)), "12 августа 1999 года");
  EXPECT_EQ(FullDate(DMYtoDate(1, 12, 2010)), " 1 декабря 2010 года");
}

TEST_F(DateFormatTest, WritesTimes) {
  struct Case {
    const char* fmt;
    STime time;
    const char* text;
  };
  // Times are in seconds: 3723 = 3600 + 2 * 60 + 3. With "te" the hours run from 1 to 12, so half
  // past midnight is 12:30 am and noon is 12:00 pm.
  const Case cases[] = {
      {"hh:mm:ss", 3723, "01:02:03"},
      {"HH:NN", 3723, " 1: 2"},
      {"hh:nn:ss", 0, "00:00:00"},
      {"hh:mm:ss", kNoTime, "  :  :  "},
      {"hh:nn te", 13 * 3600 + 5 * 60, "01:05 pm"},  // the "m" of "pm" keeps its letter
      {"hh:nn te", 30 * 60, "12:30 am"},
      {"hh:nn te", 12 * 3600, "12:00 pm"},
      {"hh.nn", 3723, "01:02"},  // the time separator becomes ":"
  };
  // Makes the dot of "hh.nn" the character to be replaced; colons in the other formats are written
  // as they are.
  TimeSeparator = '.';
  for (const Case& c : cases) {
    EXPECT_EQ(TimeToTimeString(c.fmt, c.time), c.text) << c.fmt;
  }
}

TEST_F(DateFormatTest, ReadsTimes) {
  struct Case {
    const char* fmt;
    const char* text;
    STime time;
  };
  // Minutes and seconds of 60 simply add up: 36000 + 3600 + 60 = 39660. In the form with "te", 12
  // am counts as hour 0 and a blank in place of the first letter reads as am, while hours 0 and 13
  // are refused. A text of another length is not an error but gives 0, unlike kNoTime for an
  // unreadable part.
  const Case cases[] = {
      {"hh:mm:ss", "01:02:03", 3723},
      {"HH:NN", " 1: 2", 3720},
      {"hh:mm:ss", "10:60:60", 39660},  // 60 minutes and seconds are accepted
      {"hh:mm:ss", "24:00:00", kNoTime},
      {"hh:mm", "1a:00", kNoTime},
      {"hh:mm", "1:00", 0},  // another length: every part keeps its default 0
      {"hh:nn te", "01:05 pm", 13 * 3600 + 5 * 60},
      {"hh:nn te", "12:30 am", 30 * 60},
      {"hh:nn te", "12:30  m", 30 * 60},
      {"hh:nn te", "12:00 PM", 12 * 3600},
      {"hh:nn te", "00:30 am", kNoTime},
      {"hh:nn te", "13:00 pm", kNoTime},
      {"hh:nn te", "01:00 xm", kNoTime},
      {"hh:nn te", "01:00 ax", kNoTime},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeStringToTime(c.fmt, c.text), c.time) << c.fmt << " " << c.text;
  }
}

}  // namespace
