// The machine's wall clock in UTC, its time zone, and setting the clock,
// behind one replaceable instance.
//
// Setting the system clock needs the capability CAP_SYS_TIME; the system
// instance asks for it first and calls clock_settime only when the process
// has it, so an ordinary station is told "not permitted" (EPERM) without
// trying. Tests swap in a ManualWallClock (ScopedWallClock), so no test ever
// reads or moves the real clock where it matters.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace os {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Nanoseconds since 1970-01-01 00:00 UTC.
  virtual int64_t NowNs() = 0;
  // Whether this process may set the clock.
  virtual bool MaySet() = 0;
  // Sets the clock to `ns` (as NowNs counts): 0, or EPERM when the process
  // may not, or the errno of the system call.
  virtual int Set(int64_t ns) = 0;
};

// CLOCK_REALTIME, set with clock_settime when CAP_SYS_TIME is effective.
WallClock* SystemWallClock();

// Sets the current instance (nullptr restores SystemWallClock()) and returns
// the previous one. The instance must outlive its use.
WallClock* SetWallClock(WallClock* clock);
WallClock* CurrentWallClock();

class ScopedWallClock {
 public:
  explicit ScopedWallClock(WallClock* clock) : previous_(SetWallClock(clock)) {}
  ~ScopedWallClock() { SetWallClock(previous_); }
  ScopedWallClock(const ScopedWallClock&) = delete;
  ScopedWallClock& operator=(const ScopedWallClock&) = delete;

 private:
  WallClock* previous_;
};

// A wall clock for tests: it stands still until Set moves it, which it does
// only when `permitted`.
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(int64_t startNs) : now_(startNs) {}
  int64_t NowNs() override { return now_.load(); }
  bool MaySet() override { return permitted; }
  int Set(int64_t ns) override {
    if (!permitted) return EPERM;
    now_ = ns;
    ++sets;
    return 0;
  }
  int64_t Peek() const { return now_.load(); }

  bool permitted = false;
  int sets = 0;  // successful Set calls

 private:
  std::atomic<int64_t> now_;
};

// The bias of the process's time zone at this moment, in minutes, with the
// sign of the other system's convention: UTC = local time + bias (so a zone
// three hours east of Greenwich is -180). Daylight saving in force counts.
int32_t UtcBiasMinutes();

}  // namespace os
