// The local wall clock over clock_gettime and localtime_r.
#include "platform/os/local_clock.h"

#include <time.h>

namespace os {

LocalDateTime LocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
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
