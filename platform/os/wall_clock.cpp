// The system wall clock over clock_gettime / clock_settime and the
// capability query of the kernel.
#include "platform/os/wall_clock.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace os {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;

bool HasSysTimeCapability() {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_TO_INDEX(CAP_SYS_TIME)].effective & CAP_TO_MASK(CAP_SYS_TIME)) != 0;
}

class RealtimeClock : public WallClock {
 public:
  int64_t NowNs() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
  }
  bool MaySet() override { return HasSysTimeCapability(); }
  int Set(int64_t ns) override {
    if (!MaySet()) return EPERM;
    timespec ts{static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
    return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
  }
};

std::atomic<WallClock*> gWallClock{nullptr};

}  // namespace

WallClock* SystemWallClock() {
  static RealtimeClock* clock = new RealtimeClock;  // lives to the end, as the tick clock
  return clock;
}

WallClock* SetWallClock(WallClock* clock) {
  WallClock* previous = gWallClock.exchange(clock != nullptr ? clock : SystemWallClock());
  return previous != nullptr ? previous : SystemWallClock();
}

WallClock* CurrentWallClock() {
  WallClock* clock = gWallClock.load();
  return clock != nullptr ? clock : SystemWallClock();
}

int32_t UtcBiasMinutes() {
  const time_t now = time(nullptr);
  tm parts{};
  localtime_r(&now, &parts);
  return static_cast<int32_t>(-parts.tm_gmtoff / 60);
}

}  // namespace os
