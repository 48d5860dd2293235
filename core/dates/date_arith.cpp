// Differences and increments of dates and moments.
#include "core/dates/date_arith.h"

#include <cstdlib>
#include <utility>

void DateDiff(SDate d1, SDate d2, int& days, int& months, int& years) {
  if (d1 > d2) std::swap(d1, d2);
  int day1, month1, year1, day2, month2, year2;
  DateToDMY(d1, day1, month1, year1);
  DateToDMY(d2, day2, month2, year2);
  if (day2 < day1) {
    if (--month2 == 0) {
      month2 = 12;
      --year2;
    }
    // A day the borrowed month lacks counts as its last day (31 January to
    // 1 March is one month and one day, as IncDate counts forward), so the
    // day count never goes negative.
    const int borrowed = DaysInMonth(month2, year2);
    if (day1 > borrowed) day1 = borrowed;
    day2 += borrowed;
  }
  if (month2 < month1) {
    month2 += 12;
    --year2;
  }
  days = day2 - day1;
  months = month2 - month1;
  years = year2 - year1;
}

void DateTimeDiff(const tSDateTime& a, const tSDateTime& b, tSDateTime& r) {
  const bool aLater = a.Date != b.Date ? a.Date > b.Date : a.Time > b.Time;
  const tSDateTime& later = aLater ? a : b;
  const tSDateTime& earlier = aLater ? b : a;
  int32_t dayCount = later.Date - earlier.Date;
  int32_t time = later.Time - earlier.Time;
  if (time < 0) {
    --dayCount;
    time = kMsPerDay - std::abs(time);
  }
  r.Date = static_cast<SDate>(dayCount);
  r.Time = time;
}

SDate IncDate(SDate date, int days, int months, int years) {
  if (date == kInvalidSDate) return kInvalidSDate;
  int d, m, y;
  DateToDMY(date, d, m, y);
  const int monthIndex = m - 1 + months;
  // Floor division, so that negative month counts borrow from the year.
  const int carry = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
  m = monthIndex - carry * 12 + 1;
  y += years + carry;
  // A year below 100 here is a real year, not a two-digit one that DMYtoDate
  // would widen into the 1900s.
  if (y < 100) return kInvalidSDate;
  const int length = DaysInMonth(m, y);
  if (d > length) d = length;
  const SDate base = DMYtoDate(d, m, y);
  if (base == kInvalidSDate) return kInvalidSDate;
  const long result = static_cast<long>(base) + days;
  return result < 0 || result >= kInvalidSDate ? kInvalidSDate : static_cast<SDate>(result);
}
