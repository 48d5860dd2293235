// The millisecond tick count and sleeping, for retry windows, waits and
// throttling, behind one replaceable clock.
//
// Every wait of the system reads TickCount and pauses with SleepMs, so a test
// that swaps in a ManualClock (ScopedClock) sees exactly when each wait looks
// at the time and how long it pauses, without any wall-clock bound.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace os {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds; only differences mean something.
  virtual uint64_t Ticks() = 0;
  virtual void Sleep(unsigned ms) = 0;
};

// A monotonic clock (never goes back when the wall clock is set); its sleep
// is resumed after signals until the time is up.
Clock* SystemClock();

// Sets the clock of TickCount and SleepMs (nullptr restores SystemClock())
// and returns the previous one. The clock must outlive its use.
Clock* SetClock(Clock* clock);
Clock* CurrentClock();

// Milliseconds of the current clock.
uint64_t TickCount();
// Pauses `ms` milliseconds of the current clock.
void SleepMs(unsigned ms);

// Swaps a clock in for one scope.
class ScopedClock {
 public:
  explicit ScopedClock(Clock* clock) : previous_(SetClock(clock)) {}
  ~ScopedClock() { SetClock(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

// A clock for tests whose time moves only when it is told to or when someone
// sleeps: a sleep adds its milliseconds at once and then runs OnSleep (on the
// sleeping thread), where a test makes things happen "meanwhile".
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t start = 1000) : now_(start) {}
  uint64_t Ticks() override { return now_.load(); }
  void Sleep(unsigned ms) override {
    now_ += ms;
    if (OnSleep) OnSleep(now_.load());
  }
  void Advance(uint64_t ms) { now_ += ms; }
  void Set(uint64_t now) { now_ = now; }

  std::function<void(uint64_t now)> OnSleep;

 private:
  std::atomic<uint64_t> now_;
};

}  // namespace os
