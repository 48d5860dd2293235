// Day numbers, validation, time of day and the clock.
#include "core/dates/sdate.h"

#include <cmath>

#include "core/exceptions/exceptions.h"
#include "platform/os/local_clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"

int Threshold2000 = 1900;

SDate StartRDate = 0;
STime StartRTime = 0;
int StartDay = 0;
int StartMonth = 0;
int StartYear = 0;

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2078;

// Days since 1 January 1970 of a proleptic Gregorian date (an exact
// closed form, valid for any year).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  // Within an era nothing is negative: unsigned 32-bit steps are cheaper.
  const auto doe = static_cast<uint32_t>(z - era * 146097);                    // [0, 146096]
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const uint32_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(int64_t{yoe} + era * 400 + (m <= 2));
}

const int64_t kDayZero = DaysFromCivil(1899, 12, 31);

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The first failing check of a date, or an empty text when it is valid.
std::string DateFault(int d, int m, int y, const std::string& text) {
  if (IsNullDMY(d, m, y)) return std::string();
  y = WidenYear(y);
  const std::string p = text.empty() ? std::string("Значение даты указано неверно:")
                                     : Format("Значение даты %s указано неверно:", text.c_str());
  if (d < 1) {
    return Format("%s день месяца (указано %d) не может быть меньше 1.", p.c_str(), d);
  }
  if (m < 1 || m > 12) {
    return Format("%s номер месяца (указано %d) должен быть числом от 1 до 12.", p.c_str(), m);
  }
  if (y < kFirstYear || y > kLastYear) {
    return Format("%s значение года (указано %d) должно быть числом от %d до %d.", p.c_str(), y,
                  kFirstYear, kLastYear);
  }
  const int days = DaysInMonth(m, y);
  if (d > days) {
    return Format("%s указанный день месяца (%d) превышает количество дней в этом месяце - %d.",
                  p.c_str(), d, days);
  }
  return std::string();
}

}  // namespace

int WidenYear(int year) {
  if (year < 0 || year >= 100) return year;
  return year + 1900 < Threshold2000 ? year + 2000 : year + 1900;
}

int DaysInMonth(int m, int y) {
  switch (m) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return IsLeapYear(y) ? 29 : 28;
    default:
      return 0;
  }
}

void ValidDateE(int d, int m, int y, const std::string& text) {
  std::string fault = DateFault(d, m, y, text);
  if (!fault.empty()) throw EInvalidDate(fault);
}

bool IsValidDMY(int d, int m, int y) {
  if (IsNullDMY(d, m, y)) return true;
  y = WidenYear(y);
  return d >= 1 && m >= 1 && m <= 12 && y >= kFirstYear && y <= kLastYear && d <= DaysInMonth(m, y);
}

SDate DMYtoDate(int d, int m, int y) {
  if (d == 0 && m == 0 && y == 0) return kNullSDate;
  if (!IsValidDMY(d, m, y)) return kInvalidSDate;
  const int64_t n = DaysFromCivil(WidenYear(y), m, d) - kDayZero;
  Contract(n >= 0 && n <= 65535, "day number out of range");
  return static_cast<SDate>(n);
}

void DateToDMY(SDate date, int& d, int& m, int& y) {
  if (date == kInvalidSDate) {
    d = m = y = 0;
    return;
  }
  CivilFromDays(kDayZero + date, y, m, d);
}

void DateToDMY(SDate date, uint16_t& d, uint16_t& m, uint16_t& y) {
  int di, mi, yi;
  DateToDMY(date, di, mi, yi);
  d = static_cast<uint16_t>(di);
  m = static_cast<uint16_t>(mi);
  y = static_cast<uint16_t>(yi);
}

bool IsNullDMY(int d, int m, int y) { return d == 31 && m == 12 && y == 1899; }

double SDateToDateTime(SDate date) { return date + 1.0; }

SDate DateTimeToSDate(double dateTime) {
  if (dateTime == 0) return kNullSDate;
  // A value far beyond any day number (or not a number, as a damaged field may
  // hold) is held to about the year 29000, where the year check refuses it,
  // so that the calendar arithmetic stays in range.
  constexpr double kFarDays = 1e7;
  double days = std::floor(dateTime);
  if (!(days > -kFarDays)) days = -kFarDays;
  if (!(days < kFarDays)) days = kFarDays;
  int y, m, d;
  CivilFromDays(kDayZero - 1 + static_cast<int64_t>(days), y, m, d);
  ValidDateE(d, m, y, std::string());
  return DMYtoDate(d, m, y);
}

double STimeToDateTime(STime time) { return time / 86400.0; }

STime DateTimeToSTime(double dateTime) {
  if (!std::isfinite(dateTime)) return kNoTime;
  const double fraction = dateTime - std::floor(dateTime);
  const int64_t ms = std::llround(fraction * kMsPerDay);
  return static_cast<STime>((ms / 1000) % 86400);
}

double SDateTimeToDateTime(const tSDateTime& r) {
  return SDateToDateTime(r.Date) + STimeToDateTime(r.Time);
}

tSDateTime DateTimeToSDateTime(double dateTime) {
  tSDateTime r;
  r.Date = DateTimeToSDate(std::floor(dateTime));
  r.Time = DateTimeToSTime(dateTime);
  return r;
}

STime HMStoTime(int h, int m, int s) { return (h % 24 * 3600 + m * 60 + s) % 86400; }

void TimeToHMS(STime time, int& h, int& m, int& s) {
  if (time == kNoTime) {
    h = m = s = 0;
    return;
  }
  h = time / 3600;
  m = time % 3600 / 60;
  s = time % 60;
}

void TimeToHMS(STime time, uint16_t& h, uint16_t& m, uint16_t& s) {
  int hi, mi, si;
  TimeToHMS(time, hi, mi, si);
  h = static_cast<uint16_t>(hi);
  m = static_cast<uint16_t>(mi);
  s = static_cast<uint16_t>(si);
}

int SDayOfWeek(SDate date) { return date % 7; }

int DayOfWeekR(SDate date) { return (SDayOfWeek(date) + 6) % 7; }

namespace {

SDate DateOf(const os::LocalDateTime& now) { return DMYtoDate(now.day, now.month, now.year); }

int32_t SecondsOf(const os::LocalDateTime& now) {
  return now.hour * 3600 + now.minute * 60 + now.second;
}

}  // namespace

SDate Today() { return DateOf(os::LocalNow()); }

STime CurrentTime() { return SecondsOf(os::LocalNow()); }

int32_t TimeMs() {
  const os::LocalDateTime now = os::LocalNow();
  return SecondsOf(now) * 1000 + now.millisecond;
}

void CurrentDateTime(tSDateTime& r) {
  const os::LocalDateTime now = os::LocalNow();
  r.Date = DateOf(now);
  r.Time = SecondsOf(now);
}

void CurrentDateTimeMs(tSDateTime& r) {
  const os::LocalDateTime now = os::LocalNow();
  r.Date = DateOf(now);
  r.Time = SecondsOf(now) * 1000 + now.millisecond;
}

void SetStartDateTime() {
  const os::LocalDateTime now = os::LocalNow();
  StartRDate = DateOf(now);
  StartDay = now.day;
  StartMonth = now.month;
  StartYear = now.year;
  StartRTime = SecondsOf(now);
}
