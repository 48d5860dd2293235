// Dates and times as text, by letter-position formats.
//
// A format is a string in which runs of letters mark where each number
// stands: d, m, y for dates; h, n (or m), s for times, with t and e for the
// 12-hour marks. Every other character is copied. On output a number is
// written right-aligned into the first run of its letter (lower case looked
// for first); positions left over get "0" under a lower-case letter and a
// blank under an upper-case one, and digits that do not fit are dropped (2024
// in "yy" is 24). On input the text must have the format's length; the
// characters under the letter's run, without blanks, are the number.
//
// After the numbers are written, every character equal to DateSeparator
// (dates) or TimeSeparator (times) becomes "/" resp. ":"; input ignores the
// separators, since it reads by position.
//
// Month names are the system's own (Russian, code page 1251), never the
// machine's locale.
#pragma once

#include <string>

#include "core/dates/sdate.h"

// The run time's separators; "." and ":" as the system's regional settings.
extern char DateSeparator;
extern char TimeSeparator;

// Nominative month names, index 0 = January.
extern const char* const LongMonthNames[12];
// The month's name in the genitive ("января"); "" outside 1..12.
std::string GenitiveMonthName(int month);

// The date in the format. 65535, or 0 when `showNull` is false, gives the
// format with every d, m, y letter (either case) blanked.
std::string DateToDateString(const std::string& fmt, SDate date, bool showNull);
// DateToDateString(fmt, Today(), false).
std::string TodayString(const std::string& fmt);
// The date of a floating date and time in the system's date format
// "dd/mm/yyyy"; 0 gives the blank form. Raises EInvalidDate as
// DateTimeToSDate for a date outside the accepted years.
std::string DateToString(double dateTime);

// Reads day, month and year from `text` (defaults: day 1, the start month and
// year; an unreadable part gives -1) and checks them with ValidDateE, raising
// EInvalidDate.
void DateStringToDMYE(const std::string& fmt, const std::string& text, int& d, int& m, int& y);
// The same without raising: false when the date is not valid.
bool DateStringToDMY(const std::string& fmt, const std::string& text, int& d, int& m, int& y);
// The day number of the text; raises EInvalidDate for an invalid date and for
// one outside MinDate .. MaxDate.
SDate DateStringToDateE(const std::string& fmt, const std::string& text);
// As DateStringToDateE, but an invalid text gives 65535.
SDate DateStringToDate(const std::string& fmt, const std::string& text);

// The date in words: "DD <month in the genitive> YYYY года".
std::string FullDate(SDate date);

// The time in the format; -1 blanks the time letters. With a lower-case "t"
// in the format the hour is written in 12-hour form and the "t" becomes "a"
// or "p" (an "e" becomes "m").
std::string TimeToTimeString(const std::string& fmt, STime time);
// TimeToTimeString(fmt, CurrentTime()).
std::string CurrentTimeString(const std::string& fmt);
// Reads hours, minutes and seconds; false when a part is unreadable or the
// time is not valid (0 <= h < 24, 0 <= m <= 60, 0 <= s <= 60).
bool TimeStringToHMS(const std::string& fmt, const std::string& text, int& h, int& m, int& s);
// The time of the text, or -1 when it is not valid.
STime TimeStringToTime(const std::string& fmt, const std::string& text);
