// Dates and times of the run time: TDateTime (days since 1899-12-30, the
// fraction is the time of day) taken apart and put together, the time
// stamp of dataset field buffers, and the system's text forms
// ("dd.mm.yyyy", "h:nn:ss").
#pragma once

#include <cstdint>
#include <string>

using TDateTime = double;

inline constexpr int32_t kMSecsPerDay = 86400000;
// The time-stamp day of 1899-12-30 (day 1 is 0001-01-01).
inline constexpr int32_t kDateDelta = 693594;

// A date and time as whole days from 0001-01-01 (that day is 1) and
// milliseconds of the day.
struct TTimeStamp {
  int32_t Time = 0;
  int32_t Date = 0;
};

TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& value);
// Milliseconds since the start of day 0.
double TimeStampToMSecs(const TTimeStamp& value);
TTimeStamp MSecsToTimeStamp(double msecs);

bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
// value moved by months calendar months, the day kept or cut to the
// month's last; the time of day kept.
TDateTime IncMonth(TDateTime value, int months);

// The system's short time format (hours and minutes; "mm" after "hh" is the
// minutes), the display format of short time fields.
inline constexpr char kShortTimeFormat[] = "hh:mm";

// The system's date separator, whatever the process locale.
inline constexpr char kDateSeparator = '.';
// A date text or display pattern as the user reads it, on screen or on
// paper: each "/" in it is the place of the date separator (as in the
// patterns "dd/mm/yyyy", and as the core's date texts mark it) and shows as
// kDateSeparator. Stored texts keep their "/".
std::string ShownDateText(std::string text);

// The local date and time now (milliseconds included).
TDateTime Now();

// "dd.mm.yyyy", "h:nn:ss", and the date followed by " h:nn:ss" when the
// value has a time of day.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

// The two-digit year window of date texts: with a window w > 0 a two-digit
// year is taken in the hundred years that start at (current year - w), the
// current year by the local clock; 0 keeps the fixed years 1950..2049. Set
// by the configuration (main thread).
extern int TwoDigitYearCenturyWindow;

// Reads "d.m.yyyy" (also "/" or "-" between the parts; a two-digit year is
// widened by TwoDigitYearCenturyWindow), "h:n[:s]", or a date followed by a
// time.
bool TryStrToDate(const std::string& text, TDateTime& out);
bool TryStrToTime(const std::string& text, TDateTime& out);
bool TryStrToDateTime(const std::string& text, TDateTime& out);

// The value by a pattern of letter runs: d, dd, m, mm, yy, yyyy, h, hh, n,
// nn, s, ss, z, zzz; text in quotes and any other character is copied. An
// empty pattern gives DateTimeToStr.
std::string FormatDateTime(const std::string& pattern, TDateTime value);
