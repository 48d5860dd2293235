// The day of a moment, as the reminders and the service tools compare
// days (months are added with the run-time's IncMonth).
#pragma once

#include <cstdint>

#include "platform/rtl/date_time.h"

// The moment's date without its time of day.
inline TDateTime DateOf(TDateTime Moment) {
  return static_cast<TDateTime>(static_cast<int64_t>(Moment));
}
