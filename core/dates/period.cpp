// Periods and their OEM text form.
#include "core/dates/period.h"

#include "core/dates/date_arith.h"
#include "platform/os/codepage.h"

namespace {

// Code page 866 letters.
constexpr char kOemYearFew = '\xA3';   // г
constexpr char kOemYearMany = '\xAB';  // л
constexpr char kOemMonth = '\xAC';     // м
constexpr char kOemDay = '\xA4';       // д
constexpr char kOemUpperYearFew = '\x83';
constexpr char kOemUpperYearMany = '\x8B';
constexpr char kOemUpperMonth = '\x8C';
constexpr char kOemUpperDay = '\x84';

}  // namespace

int DayInPeriod(uint16_t period) { return period % 31; }
int MonthInPeriod(uint16_t period) { return period / 31 % 12; }
int YearInPeriod(uint16_t period) { return period / 372; }

uint16_t YMDToPeriod(uint16_t years, uint16_t months, uint16_t days) {
  return static_cast<uint16_t>(years * 372 + months * 31 + days);
}

std::string PeriodToStr(uint16_t period) {
  const int years = YearInPeriod(period);
  if (years >= 100) {
    return std::string("**") + kOemYearMany + "**" + kOemMonth + "**" + kOemDay;
  }
  const int last = years % 10;
  const bool few = !(years >= 5 && years <= 20) && last >= 1 && last <= 4;
  return std::to_string(years) + (few ? kOemYearFew : kOemYearMany) +
         std::to_string(MonthInPeriod(period)) + kOemMonth + std::to_string(DayInPeriod(period)) +
         kOemDay;
}

uint16_t StrToPeriod(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c != ' ') s += os::UpperChar866(c);
  }
  int sum = 0;
  size_t i = 0;
  while (i < s.size()) {
    int n = 0;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 3) {
      n = n * 10 + (s[i++] - '0');
      ++digits;
    }
    if (digits == 0 || i >= s.size()) return kInvalidPeriod;
    const char letter = s[i++];
    if ((letter == kOemUpperYearFew || letter == kOemUpperYearMany) && n <= 99) {
      sum += n * 372;
    } else if (letter == kOemUpperMonth && n <= 11) {
      sum += n * 31;
    } else if (letter == kOemUpperDay && n <= 30) {
      sum += n;
    } else {
      return kInvalidPeriod;
    }
    if (sum >= kInvalidPeriod) return kInvalidPeriod;
  }
  return static_cast<uint16_t>(sum);
}

SDate AddPeriodToDate(SDate date, uint16_t period) {
  return IncDate(date, DayInPeriod(period), MonthInPeriod(period), YearInPeriod(period));
}

uint16_t CalcPeriod(SDate date1, SDate date2) {
  int days, months, years;
  DateDiff(date1, date2, days, months, years);
  if (years > 99 || years < 0) return kInvalidPeriod;
  return YMDToPeriod(static_cast<uint16_t>(years), static_cast<uint16_t>(months),
                     static_cast<uint16_t>(days));
}
