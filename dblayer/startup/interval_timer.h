// A small stopwatch with an optional alarm interval, and a duration spelt out
// in Russian words.
//
// The timer reads the system's tick clock (platform/os/ticks.h): it is
// monotonic, so a timer running across midnight or across a correction of
// the wall clock (the station's clock is set from the file server) still
// reports the time that really passed, and tests drive it with a
// ManualClock.
//
// The names live in namespace dbtimer: the class library's component timer
// is also called TTimer.
#pragma once

#include <cstdint>
#include <string>

namespace dbtimer {

class TTimer {
 public:
  // Starts the stopwatch now.
  void SetTimer();
  // The alarm interval in milliseconds.
  void SetInteval(int32_t interval) { interval_ = interval; }
  // Milliseconds since SetTimer.
  int64_t GetTimer() const;
  // EasyTime of GetTimer.
  std::string GetTimerStr() const;
  // The interval minus GetTimer.
  int64_t TimeRest() const;
  // TimeRest below 1: the interval has passed.
  bool Alarm() const;

 private:
  uint64_t start_ = 0;  // tick count at SetTimer
  int32_t interval_ = 0;
};

// The duration in words, rounded to whole seconds: "ss сек." with
// "mm мин. " in front from a minute on and "hh час. " in front of that from
// an hour on, filled by the core's time formatter, without a leading zero
// ("5 сек.", "1 час. 02 мин. 03 сек."). The text is in the OEM code page
// 866, as the text-mode screens that show it expect.
std::string EasyTime(int64_t milliseconds);

}  // namespace dbtimer
