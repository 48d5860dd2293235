// System functions on dates (16-bit day numbers), periods and times
// (seconds since midnight).
#include "core/dates/date_format.h"
#include "core/dates/period.h"
#include "core/dates/sdate.h"
#include "dbui/proclang/fun_sys.h"

namespace {
constexpr char kDefaultDateFormat[] = "dd/mm/yy";

// The module's date format; an empty one is first set to the default in
// the data segment, where the module sees it too.
std::string DateFormat(TProcLang& m) {
  std::string fmt = m.VarStr(kDateFormatOffset);
  if (fmt.empty()) {
    fmt = kDefaultDateFormat;
    m.SetVarStr(kDateFormatOffset, fmt);
  }
  return fmt;
}

// part picks from the order DateToDMY fills: 0 day, 1 month, 2 year. The three callers pass fixed
// indexes, so nothing checks the range.
void DatePart(TProcLang& m, int part) {
  int dmy[3];
  DateToDMY(m.Pop<uint16_t>(), dmy[0], dmy[1], dmy[2]);
  m.Push<uint16_t>(static_cast<uint16_t>(dmy[part]));
}
}  // namespace

void ProcToday(TProcLang& m) { m.Push<uint16_t>(Today()); }
void ProcTodayStr(TProcLang& m) { m.PushStr(TodayString(DateFormat(m))); }

void ProcStrToDate(TProcLang& m) {
  std::string text = m.PopStr();
  // The text is already off the stack here; DateFormat reads and writes only the data segment, so
  // it cannot disturb the arguments.
  m.Push<uint16_t>(DateStringToDate(DateFormat(m), text));
}

void ProcDateToStr(TProcLang& m) {
  uint16_t date = m.Pop<uint16_t>();
  m.PushStr(DateToDateString(DateFormat(m), date, false));
}

void FuncDayInDate(TProcLang& m) { DatePart(m, 0); }
void FuncMonthInDate(TProcLang& m) { DatePart(m, 1); }
void FuncYearInDate(TProcLang& m) { DatePart(m, 2); }
void FuncDayOfWeek(TProcLang& m) { m.Push<uint16_t>(SDayOfWeek(m.Pop<uint16_t>())); }

void FuncYMDToDate(TProcLang& m) {
  // The module pushes year, month, day, so the day comes off first. DMYtoDate takes the day first
  // as well, while YMDToPeriod below wants the year first.
  uint16_t d = m.Pop<uint16_t>();
  uint16_t mo = m.Pop<uint16_t>();
  uint16_t y = m.Pop<uint16_t>();
  m.Push<uint16_t>(DMYtoDate(d, mo, y));
}

void FuncFullDate(TProcLang& m) {
  uint16_t date = m.Pop<uint16_t>();
  // The converter for dates in the aTypeToStr table hands its text back through this string.
  std::string out;
  // In words, not cut.
  aTypeToStr[indDate](&date, 0, 0x2080, "", 0, out);
  m.PushStr(out);
}

// These three read a period, while FuncYearInDate and its neighbours read a date. Both are 16-bit
// words on the stack, so nothing here notices if a module passes the wrong one.
void FuncYear(TProcLang& m) { m.Push<uint16_t>(YearInPeriod(m.Pop<uint16_t>())); }
void FuncMonth(TProcLang& m) { m.Push<uint16_t>(MonthInPeriod(m.Pop<uint16_t>())); }
void FuncDay(TProcLang& m) { m.Push<uint16_t>(DayInPeriod(m.Pop<uint16_t>())); }

void FuncIncDate(TProcLang& m) {
  uint16_t period = m.Pop<uint16_t>();
  uint16_t date = m.Pop<uint16_t>();
  m.Push<uint16_t>(AddPeriodToDate(date, period));
}

void FuncCalcPeriod(TProcLang& m) {
  // The end of the span was pushed last and is popped first; CalcPeriod takes the two in the
  // opposite order.
  uint16_t to = m.Pop<uint16_t>();
  uint16_t from = m.Pop<uint16_t>();
  m.Push<uint16_t>(CalcPeriod(from, to));
}

void FuncStrToPeriod(TProcLang& m) { m.Push<uint16_t>(StrToPeriod(m.PopStr())); }
void FuncPeriodToStr(TProcLang& m) { m.PushStr(PeriodToStr(m.Pop<uint16_t>())); }

void FuncYMDToPeriod(TProcLang& m) {
  uint16_t d = m.Pop<uint16_t>();
  uint16_t mo = m.Pop<uint16_t>();
  uint16_t y = m.Pop<uint16_t>();
  m.Push<uint16_t>(YMDToPeriod(y, mo, d));
}

void FuncHMS2Time(TProcLang& m) {
  uint8_t s = m.Pop<uint8_t>();
  uint8_t mi = m.Pop<uint8_t>();
  uint8_t h = m.Pop<uint8_t>();
  // The result is 32 bits wide because a day does not fit in a word: 23:59:59 is 86399 seconds.
  m.Push<int32_t>(HMStoTime(h, mi, s));
}

// Hours are not reduced modulo 24, so 86399 gives 23 but 90000 gives 25. For 3725 seconds the
// three functions give 1, 2 and 5.
void FuncTime2Hour(TProcLang& m) { m.Push<uint8_t>(static_cast<uint8_t>(m.Pop<int32_t>() / 3600)); }
void FuncTime2Minute(TProcLang& m) {
  // Whole minutes first, then the part beyond full hours: 3725 / 60 is 62, and 62 % 60 is 2.
  m.Push<uint8_t>(static_cast<uint8_t>(m.Pop<int32_t>() / 60 % 60));
}
void FuncTime2Second(TProcLang& m) { m.Push<uint8_t>(static_cast<uint8_t>(m.Pop<int32_t>() % 60)); }

void FuncTime2Str(TProcLang& m) {
  int32_t time = m.Pop<int32_t>();
  // Times take their format from the stack, pushed before the value; the date format in the data
  // segment plays no part.
  std::string fmt = m.PopStr();
  m.PushStr(TimeToTimeString(fmt, time));
}

void FuncStr2time(TProcLang& m) {
  std::string text = m.PopStr();
  std::string fmt = m.PopStr();
  m.Push<int32_t>(TimeStringToTime(fmt, text));
}

void FuncCurrtime(TProcLang& m) { m.Push<int32_t>(CurrentTime()); }
