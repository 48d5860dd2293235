// The machine's wall clock in local time, for the core's dates and times.
#pragma once

namespace os {

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1 .. 12
  int day = 0;    // 1 .. 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The current local date and time (the time zone of the process).
LocalDateTime LocalNow();

}  // namespace os
