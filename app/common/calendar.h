// Calendar arithmetic on TDateTime values that the reminders and the
// service tools share: the day of a moment and months added to a date.
#pragma once

#include <cstdint>

#include "platform/rtl/date_time.h"

// The moment's date without its time of day.
inline TDateTime DateOf(TDateTime Moment) {
  return static_cast<TDateTime>(static_cast<int64_t>(Moment));
}

// Date moved by Months calendar months, the day kept or cut to the month's
// last; the time of day kept.
TDateTime IncMonth(TDateTime Date, int32_t Months);
