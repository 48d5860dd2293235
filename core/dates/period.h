// Periods: years, months and days packed into one 16-bit number,
// years * 372 + months * 31 + days (months 0 .. 11, days 0 .. 30).
//
// The text form belongs to the older text-mode world: its letters are bytes
// of the OEM code page 866 ("г"/"л" for years, "м" for months, "д" for days),
// and StrToPeriod expects OEM text. Callers convert at their border.
#pragma once

#include <cstdint>
#include <string>

#include "core/dates/sdate.h"

constexpr uint16_t kInvalidPeriod = 65535;

int DayInPeriod(uint16_t period);
int MonthInPeriod(uint16_t period);
int YearInPeriod(uint16_t period);
uint16_t YMDToPeriod(uint16_t years, uint16_t months, uint16_t days);

// E.g. 2 years, 3 months, 15 days: "2г3м15д" (OEM letters). The year letter is
// "г" when the count ends in 1 .. 4 and is not within 5 .. 20, else "л". From
// 100 years on: "**л**м**д".
std::string PeriodToStr(uint16_t period);
// Reads an OEM text of numbers each followed by a letter (Г or Л years 0 .. 99,
// М months 0 .. 11, Д days 0 .. 30; blanks and letter case do not matter) and
// gives the sum, or 65535 when the text cannot be read completely.
uint16_t StrToPeriod(const std::string& text);

// The date moved forward by the period (IncDate).
SDate AddPeriodToDate(SDate date, uint16_t period);
// The period between two dates (DateDiff, in either order).
uint16_t CalcPeriod(SDate date1, SDate date2);
