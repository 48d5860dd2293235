// The polling wait for several objects.
#include "platform/os/wait_objects.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "platform/os/ticks.h"

namespace os {

namespace {

bool TakeAll(const std::vector<WaitObject*>& objects) {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]->TryTake()) {
      while (i-- > 0) objects[i]->Untake();
      return false;
    }
  }
  return true;
}

bool InputReady() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace

uint32_t WaitForObjects(const std::vector<WaitObject*>& objects, bool waitAll, uint32_t timeoutMs,
                        bool watchInput) {
  const uint64_t start = TickCount();
  unsigned pause = 1;
  for (;;) {
    if (waitAll && !objects.empty()) {
      if (TakeAll(objects)) return kWaitObject0;
    } else if (!waitAll) {
      for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->TryTake()) return kWaitObject0 + static_cast<uint32_t>(i);
      }
    }
    if (watchInput && InputReady()) return static_cast<uint32_t>(objects.size());
    const uint64_t spent = TickCount() - start;
    if (timeoutMs != kWaitInfinite && spent >= timeoutMs) return kWaitTimeout;
    unsigned step = pause;
    if (timeoutMs != kWaitInfinite)
      step = static_cast<unsigned>(std::min<uint64_t>(step, timeoutMs - spent));
    SleepMs(step);
    pause = std::min(pause * 2, 10u);
  }
}

}  // namespace os
