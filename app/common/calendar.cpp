/*
 * Shifts a date by whole months and keeps its time of day.
 */
#include "app/common/calendar.h"

TDateTime IncMonth(TDateTime Date, int32_t Months) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Date, year, month, day);
  const int total = year * 12 + (month - 1) + Months;
  year = total / 12;
  month = total % 12 + 1;
  // 31 January plus one month tries days 31, 30 and 29 before settling on 28 February in a common
  // year.
  TDateTime result = 0;
  while (!TryEncodeDate(year, month, day, result)) --day;
  return result + (Date - DateOf(Date));
}
