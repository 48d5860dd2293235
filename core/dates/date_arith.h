// Differences and increments of dates and moments.
#pragma once

#include "core/dates/sdate.h"

// Splits the span between two dates (in either order) into days, months and
// years, borrowing a month (of the later date's previous month length) when
// the later day is smaller and twelve months when the later month is. A start
// day beyond the borrowed month's length counts as its last day, so that
// IncDate by the result leads from the earlier date to the later one.
void DateDiff(SDate d1, SDate d2, int& days, int& months, int& years);

// r.Date = whole days between the two moments, r.Time = the rest in
// milliseconds (both moments' Time in milliseconds).
void DateTimeDiff(const tSDateTime& a, const tSDateTime& b, tSDateTime& r);

// Adds years and months (the month carried into the year either way), clamps
// the day to the resulting month's length, then adds `days`. 65535 when the
// result is not a date (also when `days` leads outside the day numbers).
SDate IncDate(SDate date, int days, int months, int years);
