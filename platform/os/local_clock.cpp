// The local wall clock: the current wall clock (wall_clock.h, so that tests
// can fix the date) in the local time zone through localtime_r.
#include "platform/os/local_clock.h"

#include <time.h>

#include "platform/os/wall_clock.h"

namespace os {

LocalDateTime LocalNow() {
  const int64_t ns = CurrentWallClock()->NowNs();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  tm parts{};
  localtime_r(&ts.tv_sec, &parts);
  LocalDateTime r;
  r.year = parts.tm_year + 1900;
  r.month = parts.tm_mon + 1;
  r.day = parts.tm_mday;
  r.hour = parts.tm_hour;
  r.minute = parts.tm_min;
  // A leap second reads as the last second of the minute.
  r.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  r.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return r;
}

}  // namespace os
