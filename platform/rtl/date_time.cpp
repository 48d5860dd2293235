/*
 * Converts between a day count held in a double and calendar parts, time stamps and text. Two
 * integer routines do the calendar arithmetic, with the range checks placed in front of them in
 * TryEncodeDate and DecodeDate. Formatting decodes the value first, tries a few fixed layouts and
 * falls back to a walk over the pattern's letter runs. Parsing moves one position through the text
 * and hands the numbers to the TryEncode functions, which refuse impossible ones. Before day 0 the
 * fraction still counts forward from midnight, so -1.25 is 06:00 on 1899-12-29.
 */
#include "platform/rtl/date_time.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/os/local_clock.h"
#include "platform/rtl/date_time_by_runs.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

int TwoDigitYearCenturyWindow = 0;

namespace {

// The days of the calendar, 0001-01-01 and 9999-12-31. A stored value may
// hold any bits: DecodeDate (and every text or part made through it)
// raises EConvertError for a value outside them, NaN included, and so do
// the time stamps whose day leaves int32_t; a cast out of range would be
// undefined.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;
constexpr char kInvalidDateValue[] = "Значение %g не является допустимой датой";

// Days since 1899-12-30 from a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is taken to start in March, which puts the leap day last and moves January and
  // February into the year before. For 1900-01-01 that gives year 1899, era 4, yoe 299 and doy
  // 306, so the result is 584388 + 109513 - 719468 + 25569 = 2.
  y -= m <= 2 ? 1 : 0;
  // Integer division rounds toward zero; taking 399 off a negative year makes it round down, which
  // keeps yoe within 0..399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // (153 * mp + 2) / 5 is the number of days before month mp counted from March: 0, 31, 61, 92 and
  // so on.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 1899-12-30 is Unix day -25569
}

// The inverse of DaysFromCivil, by the same March-based year. It checks no range itself;
// DecodeDate does that before calling.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  int64_t z = days - 25569 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // The corrections take the leap days out before the division by 365. Without them the last day
  // of an era, doe 146096, would give year 400; with them it is 145999 / 365 = 399.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int64_t MsOfDay(TDateTime value) {
  // The sign of the fraction is dropped, as the time runs forward on days before day 0 too. A
  // fraction that rounds up to a full day is held at 23:59:59.999, because callers take the day by
  // trunc and would not see a carry.
  int64_t ms = std::llround(std::fabs(value - std::trunc(value)) * kMSecsPerDay);
  return ms >= kMSecsPerDay ? kMSecsPerDay - 1 : ms;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Reads up to three unsigned numbers parted by one of `seps`; the count read.
int ReadParts(const std::string& text, size_t& pos, const char* seps, int (&parts)[3]) {
  int n = 0;
  while (n < 3) {
    size_t start = pos;
    int64_t v = 0;
    // Nine digits at most keep the number within int. A tenth digit is no separator, so it ends
    // the reading and is left for the caller to trip over.
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
           pos - start < 9) {
      v = v * 10 + (text[pos] - '0');
      ++pos;
    }
    // A part without digits fails the whole reading, also after a separator: "12:" gives -1, not
    // 1. By then pos has moved and parts may be partly filled.
    if (pos == start) return -1;
    parts[n++] = static_cast<int>(v);
    if (pos < text.size() && n < 3 && std::strchr(seps, text[pos]) != nullptr) {
      ++pos;
      continue;
    }
    break;
  }
  return n;
}

size_t SkipBlanks(const std::string& text, size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return pos;
}

bool ReadDate(const std::string& text, size_t& pos, TDateTime& out) {
  int p[3];
  if (ReadParts(text, pos, "./-", p) != 3) return false;
  int year = p[2];
  // The test is on the value, not on the digits written, so "0005" is widened just like "05".
  if (year < 100) {
    if (TwoDigitYearCenturyWindow > 0) {
      // With the current year 2024 and a window of 50, base is 1974: 80 becomes 1980, while 30
      // first becomes 1930, lies before base and moves on to 2030.
      int base = os::LocalNow().year - TwoDigitYearCenturyWindow;
      year += base / 100 * 100;
      if (year < base) year += 100;
    } else {
      year += year < 50 ? 2000 : 1900;
    }
  }
  return TryEncodeDate(year, p[1], p[0], out);
}

bool ReadTime(const std::string& text, size_t& pos, TDateTime& out) {
  int p[3] = {0, 0, 0};
  int n = ReadParts(text, pos, ":", p);
  // An hour alone is not a time; the test also catches the -1 of a failed reading.
  if (n < 2) return false;
  return TryEncodeTime(p[0], p[1], n == 3 ? p[2] : 0, 0, out);
}

}  // namespace

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  TTimeStamp r;
  // The sum is made and checked in double before the cast. The negated comparison also refuses
  // NaN, for which both tests are false.
  const double date = kDateDelta + std::trunc(value);
  if (!(date >= INT32_MIN && date <= INT32_MAX))
    throw EConvertError(Format(kInvalidDateValue, value));
  r.Date = static_cast<int32_t>(date);
  r.Time = static_cast<int32_t>(MsOfDay(value));
  return r;
}

TDateTime TimeStampToDateTime(const TTimeStamp& value) {
  double days = static_cast<double>(value.Date) - kDateDelta;
  double t = static_cast<double>(value.Time) / kMSecsPerDay;
  // Mirrors MsOfDay: before day 0 the time is subtracted, so Date 693593 with Time 21600000 gives
  // -1.25 and not -0.75.
  return days >= 0 ? days + t : days - t;
}

double TimeStampToMSecs(const TTimeStamp& value) {
  // The cast comes before the product, which would overflow int32_t for ordinary dates.
  return static_cast<double>(value.Date) * kMSecsPerDay + value.Time;
}

TTimeStamp MSecsToTimeStamp(double msecs) {
  TTimeStamp r;
  // Rounding down, not toward zero, keeps Time from going negative: -1 ms becomes Date -1 with
  // Time 86399999.
  const double date = std::floor(msecs / kMSecsPerDay);
  if (!(date >= INT32_MIN && date <= INT32_MAX))
    throw EConvertError(Format(kInvalidDateValue, msecs));
  r.Date = static_cast<int32_t>(date);
  r.Time = static_cast<int32_t>(msecs - static_cast<double>(r.Date) * kMSecsPerDay);
  return r;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays. out is written only on success.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  int last = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
  if (day > last) return false;
  out = static_cast<double>(DaysFromCivil(year, month, day));
  return true;
}

TDateTime IncMonth(TDateTime value, int months) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  // Months are counted from year 0 with January as 0, so the division carries across years:
  // December 2023 plus 2 is 24287 + 2 = 24289, which is year 2024, month 2.
  const int total = year * 12 + (month - 1) + months;
  year = total / 12;
  month = total % 12 + 1;
  TDateTime result = 0;
  while (!TryEncodeDate(year, month, day, result)) --day;
  return result + (value - std::trunc(value));
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999) {
    return false;
  }
  out = ((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec;
  out /= kMSecsPerDay;
  return true;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const double days = std::trunc(value);
  // Raised before the parts are written. Since trunc goes toward zero, -0.25 and 0.25 both fall on
  // day 0.
  if (!(days >= kFirstDay && days <= kLastDay))
    throw EConvertError(Format(kInvalidDateValue, value));
  CivilFromDays(static_cast<int64_t>(days), year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  int64_t ms = MsOfDay(value);
  msec = static_cast<int>(ms % 1000);
  sec = static_cast<int>(ms / 1000 % 60);
  min = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

TDateTime Now() {
  const os::LocalDateTime t = os::LocalNow();
  TDateTime date = 0, time = 0;
  TryEncodeDate(t.year, t.month, t.day, date);
  TryEncodeTime(t.hour, t.minute, t.second, t.millisecond, time);
  return date + time;
}

std::string ShownDateText(std::string text) {
  for (char& c : text)
    if (c == '/') c = kDateSeparator;
  return text;
}

std::string DateToStr(TDateTime value) { return FormatDateTime("dd.mm.yyyy", value); }

std::string TimeToStr(TDateTime value) { return FormatDateTime("h:nn:ss", value); }

std::string DateTimeToStr(TDateTime value) {
  std::string s = DateToStr(value);
  if (MsOfDay(value) != 0) s += " " + TimeToStr(value);
  return s;
}

bool TryStrToDate(const std::string& text, TDateTime& out) {
  size_t pos = SkipBlanks(text, 0);
  // ReadDate may have filled out before trailing text turns the result to false, so out counts
  // only when true is returned.
  return ReadDate(text, pos, out) && SkipBlanks(text, pos) == text.size();
}

bool TryStrToTime(const std::string& text, TDateTime& out) {
  size_t pos = SkipBlanks(text, 0);
  return ReadTime(text, pos, out) && SkipBlanks(text, pos) == text.size();
}

bool TryStrToDateTime(const std::string& text, TDateTime& out) {
  size_t pos = SkipBlanks(text, 0);
  TDateTime date = 0, time = 0;
  // A failed date reading has moved pos, so the whole text is read again as a time: "12:30" stops
  // at the colon with one part and comes here.
  if (!ReadDate(text, pos, date)) return TryStrToTime(text, out);
  pos = SkipBlanks(text, pos);
  if (pos < text.size() && !ReadTime(text, pos, time)) return false;
  if (SkipBlanks(text, pos) != text.size()) return false;
  // The time goes away from zero before day 0, in the form MsOfDay reads back.
  out = date >= 0 ? date + time : date - time;
  return true;
}

namespace {

// A character of a pattern copied as it stands: neither a letter nor a quote.
bool IsPlainChar(char c) {
  return !std::isalpha(static_cast<unsigned char>(c)) && c != '"' && c != '\'';
}

void AppendDigits(std::string& out, int value, int width) {
  char digits[4];
  // Fills from the right and drops digits beyond width, which must be at most 4: 7 in width 2
  // gives "07".
  for (int i = width; i-- > 0; value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  out.append(digits, static_cast<size_t>(width));
}

// The layouts the system writes its dates and times in ("dd.mm.yyyy",
// "h:nn:ss", "hh:nn:ss", with any plain characters between the parts),
// written straight in as the walk over the letter runs would write them;
// false for every other pattern. The parts are those DecodeDate and
// DecodeTime give: a year 1 .. 9999, an hour 0 .. 23.
bool FixedLayoutText(const std::string& p, int y, int mo, int d, int h, int mi, int s,
                     std::string& out) {
  // The length is tested first, so the fixed indexes stay inside the pattern. A letter between the
  // parts could lengthen a run and a quote would open quoted text, hence IsPlainChar. Capitals do
  // not match and go to the general walk.
  if (p.size() == 10 && p.compare(0, 2, "dd") == 0 && p.compare(3, 2, "mm") == 0 &&
      p.compare(6, 4, "yyyy") == 0 && IsPlainChar(p[2]) && IsPlainChar(p[5])) {
    out.reserve(10);
    AppendDigits(out, d, 2);
    out += p[2];
    AppendDigits(out, mo, 2);
    out += p[5];
    AppendDigits(out, y, 4);
    return true;
  }
  const size_t hours = p.size() == 8 && p.compare(0, 2, "hh") == 0   ? 2
                       : p.size() == 7 && p[0] == 'h' && p[1] != 'h' ? 1
                                                                     : 0;
  if (hours != 0 && IsPlainChar(p[hours]) && p.compare(hours + 1, 2, "nn") == 0 &&
      IsPlainChar(p[hours + 3]) && p.compare(hours + 4, 2, "ss") == 0) {
    out.reserve(8);
    // A single "h" sets a least width, not a fixed one: 9 gives "9" and 15 gives "15".
    AppendDigits(out, h, hours == 2 || h >= 10 ? 2 : 1);
    out += p[hours];
    AppendDigits(out, mi, 2);
    out += p[hours + 3];
    AppendDigits(out, s, 2);
    return true;
  }
  return false;
}

}  // namespace

std::string FormatDateTime(const std::string& pattern, TDateTime value) {
  // The recursion ends here, as DateTimeToStr comes back only with patterns that are not empty.
  if (pattern.empty()) return DateTimeToStr(value);
  int y, mo, d, h, mi, s, ms;
  // Decoding the date first makes a day outside the calendar raise even for a pattern that shows
  // only the time.
  DecodeDate(value, y, mo, d);
  DecodeTime(value, h, mi, s, ms);
  std::string out;
  if (FixedLayoutText(pattern, y, mo, d, h, mi, s, out)) return out;
  return FormatDateTimeByRuns(pattern, value);
}

std::string FormatDateTimeByRuns(const std::string& pattern, TDateTime value) {
  if (pattern.empty()) return DateTimeToStr(value);
  int y, mo, d, h, mi, s, ms;
  DecodeDate(value, y, mo, d);
  DecodeTime(value, h, mi, s, ms);
  std::string out;
  char buf[16];
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c == '"' || c == '\'') {
      size_t end = pattern.find(c, i + 1);
      // An unclosed quote runs to the end of the pattern. The other kind of quote is plain text
      // inside.
      if (end == std::string::npos) end = pattern.size();
      out.append(pattern, i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t run = 1;
    while (i + run < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + run])) == lower) {
      ++run;
    }
    // v stays -1 for a run that names no part, which is then copied with its own capitals. Runs
    // longer than two mostly act as two: "ddd" gives the same as "dd".
    int v = -1, width = run >= 2 ? 2 : 1;
    switch (lower) {
      case 'd':
        v = d;
        break;
      case 'm':
        v = mo;
        break;
      case 'y':
        // One or two letters give two digits, 2005 as "05"; three or more give four.
        v = run >= 3 ? y : y % 100;
        width = run >= 3 ? 4 : 2;
        break;
      case 'h':
        v = h;
        break;
      case 'n':
        v = mi;
        break;
      case 's':
        v = s;
        break;
      case 'z':
        v = ms;
        width = run >= 3 ? 3 : 1;
        break;
      default:
        break;
    }
    if (v < 0) {
      out.append(pattern, i, run);
    } else {
      std::snprintf(buf, sizeof buf, "%0*d", width, v);
      out += buf;
    }
    i += run;
  }
  return out;
}
