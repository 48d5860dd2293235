#include "core/dates/long_date_text.h"

#include "core/dates/date_format.h"

std::string LongDateText(TDateTime Value) {
  int year, month, day;
  DecodeDate(Value, year, month, day);
  return std::to_string(day) + " " + GenitiveMonthName(month) + " " + std::to_string(year) + " г.";
}

std::string LongTimeText(TDateTime Value) { return FormatDateTime("h:nn:ss", Value); }
