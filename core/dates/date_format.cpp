// Letter-position formats of dates and times.
#include "core/dates/date_format.h"

#include <cstdint>

#include "core/dates/date_format_by_runs.h"
#include "core/exceptions/exceptions.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"

char DateSeparator = kDateSeparator;
char TimeSeparator = ':';

const char* const LongMonthNames[12] = {"январь",   "февраль", "март",   "апрель",
                                        "май",      "июнь",    "июль",   "август",
                                        "сентябрь", "октябрь", "ноябрь", "декабрь"};

namespace {

struct Run {
  size_t pos = std::string::npos;
  size_t len = 0;
  bool lower = false;
  bool Found() const { return pos != std::string::npos; }
};

// Only a .. z change: the letters and marks of the formats are ASCII.
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The first run of `letter` (given in lower case) in `s`: the lower-case
// letter is looked for first, then the upper-case one.
Run FindRun(const std::string& s, char letter) {
  Run run;
  for (char c : {letter, ToUpperAscii(letter)}) {
    const size_t pos = s.find(c);
    if (pos == std::string::npos) continue;
    run.pos = pos;
    run.lower = c == letter;
    while (pos + run.len < s.size() && s[pos + run.len] == c) ++run.len;
    break;
  }
  return run;
}

// Writes `value` right-aligned into the first run of `letter` in `s`.
void PutNumber(std::string& s, char letter, int value) {
  const Run run = FindRun(s, letter);
  if (!run.Found()) return;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  for (size_t i = run.len; i-- > 0;) {
    if (v != 0 || i == run.len - 1) {
      s[run.pos + i] = static_cast<char>('0' + v % 10);
      v /= 10;
    } else {
      s[run.pos + i] = run.lower ? '0' : ' ';
    }
  }
}

enum class ReadResult { kAbsent, kRead, kBad };

// Reads the number under the first run of `letter` of `fmt` from `text`.
// kAbsent when the lengths differ or the letter does not occur (the caller
// keeps its default); nothing but blanks reads as 0.
ReadResult ReadNumber(const std::string& fmt, const std::string& text, char letter, int& value) {
  if (fmt.size() != text.size()) return ReadResult::kAbsent;
  const Run run = FindRun(fmt, letter);
  if (!run.Found()) return ReadResult::kAbsent;
  int64_t n = 0;
  int digits = 0;
  for (size_t i = run.pos; i < run.pos + run.len; ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9' || ++digits > 9) return ReadResult::kBad;
    n = n * 10 + (c - '0');
  }
  value = static_cast<int>(n);
  return ReadResult::kRead;
}

void ReplaceChar(std::string& s, char from, char to) {
  for (char& c : s) {
    if (c == from) c = to;
  }
}

void BlankLetters(std::string& s, const char* letters) {
  for (char& c : s) {
    for (const char* l = letters; *l != 0; ++l) {
      if (c == *l || c == ToUpperAscii(*l)) c = ' ';
    }
  }
}

void ReadDMY(const std::string& fmt, const std::string& text, int& d, int& m, int& y) {
  d = 1;
  m = StartMonth;
  y = StartYear;
  if (ReadNumber(fmt, text, 'd', d) == ReadResult::kBad) d = -1;
  if (ReadNumber(fmt, text, 'm', m) == ReadResult::kBad) m = -1;
  if (ReadNumber(fmt, text, 'y', y) == ReadResult::kBad) y = -1;
}

// The layouts the datasets and cards show dates in: two-digit day and month
// and a two- or four-digit year, each lower case, apart by one character
// that is no letter ("dd/mm/yyyy", "dd.mm.yy"). Written straight in, as
// DateToDateStringByRuns would write them, for a day of the accepted years.
bool IsFixedDateLayout(const std::string& fmt) {
  const auto notLetter = [](char c) { return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')); };
  if (fmt.size() != 10 && fmt.size() != 8) return false;
  if (fmt.compare(0, 2, "dd") != 0 || fmt.compare(3, 2, "mm") != 0) return false;
  if (fmt.compare(6, std::string::npos, fmt.size() == 10 ? "yyyy" : "yy") != 0) return false;
  return notLetter(fmt[2]) && notLetter(fmt[5]);
}

void PutTwoDigits(std::string& s, size_t pos, int value) {
  s[pos] = static_cast<char>('0' + value / 10 % 10);
  s[pos + 1] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::string DateToDateString(const std::string& fmt, SDate date, bool showNull) {
  if (date != kInvalidSDate && date != kNullSDate && IsFixedDateLayout(fmt)) {
    int d, m, y;
    DateToDMY(date, d, m, y);
    std::string s = fmt;
    PutTwoDigits(s, 0, d);
    PutTwoDigits(s, 3, m);
    if (s.size() == 10) PutTwoDigits(s, 6, y / 100);
    PutTwoDigits(s, s.size() - 2, y);
    ReplaceChar(s, DateSeparator, '/');
    return s;
  }
  return DateToDateStringByRuns(fmt, date, showNull);
}

std::string DateToDateStringByRuns(const std::string& fmt, SDate date, bool showNull) {
  std::string s = fmt;
  if (date == kInvalidSDate || (date == kNullSDate && !showNull)) {
    BlankLetters(s, "mdy");
  } else {
    int d, m, y;
    DateToDMY(date, d, m, y);
    PutNumber(s, 'm', m);
    PutNumber(s, 'd', d);
    PutNumber(s, 'y', WidenYear(y));
  }
  ReplaceChar(s, DateSeparator, '/');
  return s;
}

std::string TodayString(const std::string& fmt) { return DateToDateString(fmt, Today(), false); }

std::string DateToString(double dateTime) {
  return DateToDateString("dd/mm/yyyy", DateTimeToSDate(dateTime), false);
}

bool DateStringToDMY(const std::string& fmt, const std::string& text, int& d, int& m, int& y) {
  ReadDMY(fmt, text, d, m, y);
  return IsValidDMY(d, m, y);
}

void DateStringToDMYE(const std::string& fmt, const std::string& text, int& d, int& m, int& y) {
  ReadDMY(fmt, text, d, m, y);
  ValidDateE(d, m, y, text);
}

SDate DateStringToDateE(const std::string& fmt, const std::string& text) {
  int d, m, y;
  DateStringToDMYE(fmt, text, d, m, y);
  const SDate date = DMYtoDate(d, m, y);
  if (date > MaxDate || date < MinDate) {
    throw EInvalidDate(Format("Значение даты %s указано неверно: допустимы значения от %s до %s.",
                              text.c_str(), DateToDateString(fmt, MinDate, true).c_str(),
                              DateToDateString(fmt, MaxDate, false).c_str()));
  }
  return date;
}

SDate DateStringToDate(const std::string& fmt, const std::string& text) {
  try {
    return DateStringToDateE(fmt, text);
  } catch (const EInvalidDate&) {
    return kInvalidSDate;
  }
}

std::string GenitiveMonthName(int month) {
  if (month < 1 || month > 12) return std::string();
  std::string name = LongMonthNames[month - 1];
  if (name.back() == 'т') {
    name += 'а';
  } else {
    name.back() = 'я';
  }
  return name;
}

std::string FullDate(SDate date) {
  int d, m, y;
  DateToDMY(date, d, m, y);
  return DateToDateString("DD " + GenitiveMonthName(m) + " YYYY года", date, false);
}

std::string TimeToTimeString(const std::string& fmt, STime time) {
  std::string s = fmt;
  if (time == kNoTime) {
    BlankLetters(s, "hnmste");
  } else {
    int h, m, sec;
    TimeToHMS(time, h, m, sec);
    const size_t t = fmt.find('t');
    const size_t e = fmt.find('e');
    if (t != std::string::npos) {
      if (h == 0) {
        h = 12;
      } else if (h > 12) {
        h -= 12;
      }
    }
    PutNumber(s, 'h', h);
    PutNumber(s, 'n', m);
    PutNumber(s, 'm', m);
    PutNumber(s, 's', sec);
    // The marks go in last: an "m" written for "e" must not take the minutes.
    if (t != std::string::npos) {
      int h24, m24, s24;
      TimeToHMS(time, h24, m24, s24);
      s[t] = h24 < 12 ? 'a' : 'p';
      if (e != std::string::npos) s[e] = 'm';
    }
  }
  ReplaceChar(s, TimeSeparator, ':');
  return s;
}

std::string CurrentTimeString(const std::string& fmt) {
  return TimeToTimeString(fmt, CurrentTime());
}

bool TimeStringToHMS(const std::string& fmt, const std::string& text, int& h, int& m, int& s) {
  h = m = s = 0;
  bool readable = ReadNumber(fmt, text, 'h', h) != ReadResult::kBad;
  ReadResult minutes = ReadNumber(fmt, text, 'n', m);
  if (minutes == ReadResult::kAbsent) minutes = ReadNumber(fmt, text, 'm', m);
  readable = readable && minutes != ReadResult::kBad;
  readable = readable && ReadNumber(fmt, text, 's', s) != ReadResult::kBad;
  if (!readable) return false;

  // A mark outside a text of another length reads as a blank.
  auto markAt = [&](size_t pos) { return pos < text.size() ? ToUpperAscii(text[pos]) : ' '; };
  bool hourValid = true;
  if (const size_t t = fmt.find('t'); t != std::string::npos) {
    const char mark = markAt(t);
    if (mark == ' ' || mark == 'A') {
      if (h == 12) {
        h = 0;
      } else if (h < 1 || h > 11) {
        hourValid = false;
      }
    } else if (mark == 'P') {
      if (h < 12) {
        h += 12;
      } else if (h != 12) {
        hourValid = false;
      }
    } else {
      hourValid = false;
    }
  }
  if (const size_t e = fmt.find('e'); e != std::string::npos) {
    const char mark = markAt(e);
    if (mark != ' ' && mark != 'M') hourValid = false;
  }
  return hourValid && h >= 0 && h < 24 && m >= 0 && m <= 60 && s >= 0 && s <= 60;
}

STime TimeStringToTime(const std::string& fmt, const std::string& text) {
  int h, m, s;
  if (!TimeStringToHMS(fmt, text, h, m, s)) return kNoTime;
  return HMStoTime(h, m, s);
}
