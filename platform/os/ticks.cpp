// The monotonic system clock and the replaceable current clock.
#include "platform/os/ticks.h"

#include <cerrno>
#include <ctime>

namespace os {

namespace {

class MonotonicClock : public Clock {
 public:
  uint64_t Ticks() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
  }
  void Sleep(unsigned ms) override {
    timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
  }
};

std::atomic<Clock*> gClock{nullptr};

}  // namespace

Clock* SystemClock() {
  static MonotonicClock* clock = new MonotonicClock;  // lives to the end: waits may outlive statics
  return clock;
}

Clock* SetClock(Clock* clock) {
  Clock* previous = gClock.exchange(clock != nullptr ? clock : SystemClock());
  return previous != nullptr ? previous : SystemClock();
}

Clock* CurrentClock() {
  Clock* clock = gClock.load();
  return clock != nullptr ? clock : SystemClock();
}

uint64_t TickCount() { return CurrentClock()->Ticks(); }

void SleepMs(unsigned ms) { CurrentClock()->Sleep(ms); }

}  // namespace os
