// Dates as 16-bit day numbers and times as seconds of the day: the types, the
// calendar conversions, validation and the clock.
//
// SDate counts days from 31 December 1899 (day 0, the null date): 1 is
// 1 January 1900. 65535 marks an invalid or empty date. Dates taken from
// text lie in MinDate .. MaxDate (31 December 2078). STime is seconds since
// midnight (0 .. 86399) with -1 for "no time". The database engine stores
// dates and times in these forms, so the numbering must never change.
//
// Text forms live in date_format.h, arithmetic in date_arith.h, periods in
// period.h.
#pragma once

#include <cstdint>
#include <string>

using SDate = uint16_t;
using STime = int32_t;

constexpr SDate kNullSDate = 0;
constexpr SDate kInvalidSDate = 65535;
constexpr SDate MinDate = 0;
constexpr SDate MaxDate = 65379;  // 31 December 2078
constexpr STime kNoTime = -1;
constexpr int32_t kMsPerDay = 86400000;

// A moment. Stored packed in 6 bytes, little-endian: offset 0, 2 bytes: Date;
// offset 2, 4 bytes: Time (seconds of the day for CurrentDateTime,
// milliseconds for CurrentDateTimeMs and DateTimeDiff).
struct tSDateTime {
  SDate Date = 0;
  int32_t Time = 0;
};

// Two-digit years: a year 0 .. 99 becomes year + 1900, or year + 2000 when
// year + 1900 is below this threshold (with 1900 they always mean 19xx).
extern int Threshold2000;

// The date and time at program start (set by the core's start, see
// core/sys/identity.h); the start day, month and year are the defaults of
// date texts that omit a part.
extern SDate StartRDate;
extern STime StartRTime;
extern int StartDay;
extern int StartMonth;
extern int StartYear;

// Widens a year 0 .. 99 by Threshold2000; other years are returned as given.
int WidenYear(int year);

// Days of month `m` of year `y`: 28 .. 31, or 0 for a month number outside
// 1 .. 12.
int DaysInMonth(int m, int y);

// Raises EInvalidDate (not logged) at the first failing check, with a message
// that names the wrong part; `text` is the date text the values came from (may
// be empty). (31, 12, 1899) is always valid. Years 0 .. 99 are widened first.
void ValidDateE(int d, int m, int y, const std::string& text);
// The same checks without raising.
bool IsValidDMY(int d, int m, int y);

// (0, 0, 0) gives the null date 0; an invalid date gives 65535; otherwise the
// day number. Years 0 .. 99 are widened.
SDate DMYtoDate(int d, int m, int y);
// 65535 gives 0, 0, 0; 0 gives 31, 12, 1899.
void DateToDMY(SDate date, int& d, int& m, int& y);
void DateToDMY(SDate date, uint16_t& d, uint16_t& m, uint16_t& y);
// True exactly for 31, 12, 1899 (the calendar form of the null date).
bool IsNullDMY(int d, int m, int y);

// To and from the run time's floating date (days since 30 December 1899):
// SDate 0 is 1.0. DateTimeToSDate(0) is 0; other values are checked with
// ValidDateE (raising EInvalidDate, also for infinities and NaN) and then
// encoded.
double SDateToDateTime(SDate date);
SDate DateTimeToSDate(double dateTime);
// Time of day to and from the fraction of the floating form, in seconds
// (-1 for infinities and NaN).
double STimeToDateTime(STime time);
STime DateTimeToSTime(double dateTime);

// A moment to and from the floating form (Time in seconds).
double SDateTimeToDateTime(const tSDateTime& r);
tSDateTime DateTimeToSDateTime(double dateTime);

// (h mod 24 * 3600 + m * 60 + s) mod 86400.
STime HMStoTime(int h, int m, int s);
// -1 gives 0, 0, 0.
void TimeToHMS(STime time, int& h, int& m, int& s);
void TimeToHMS(STime time, uint16_t& h, uint16_t& m, uint16_t& s);

// 0 = Sunday .. 6 = Saturday.
int SDayOfWeek(SDate date);
// 0 = Monday .. 6 = Sunday.
int DayOfWeekR(SDate date);

// The local date and time of the machine's clock.
SDate Today();
STime CurrentTime();
// Milliseconds since local midnight.
int32_t TimeMs();
void CurrentDateTime(tSDateTime& r);    // Time in seconds
void CurrentDateTimeMs(tSDateTime& r);  // Time in milliseconds

// Sets StartRDate, StartRTime and the start day, month and year from the
// clock. Called by the core's start.
void SetStartDateTime();
