#include "uiframework/shell/long_running.h"

#include "platform/os/ticks.h"

namespace {

int32_t gActive = 0;
uint64_t gEndedAt = 0;

}  // namespace

void SetActiveLongRunningProccess(bool Active) {
  if (Active) {
    ++gActive;
    return;
  }
  if (--gActive <= 0) gEndedAt = os::TickCount();
}

bool IsLongRunningProccessActive() { return gActive > 0; }

bool WasLongRunningProccessEndedBefore(uint64_t Milliseconds) {
  return os::TickCount() - gEndedAt > Milliseconds;
}
