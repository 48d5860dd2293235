// Waiting on several system objects at once (named mutexes, events and the
// standard input), the Windows wait for multiple objects.
//
// Objects shared between processes live in files and locks, which the kernel
// cannot wait on together, so the wait polls: it tries every object, then
// sleeps 1 ms, doubling up to 10 ms, until one (or all) can be taken or the
// time is up. Waking is therefore up to 10 ms late; nothing is missed.
#pragma once

#include <cstdint>
#include <vector>

namespace os {

class WaitObject {
 public:
  WaitObject() = default;
  WaitObject(const WaitObject&) = delete;
  WaitObject& operator=(const WaitObject&) = delete;
  virtual ~WaitObject() = default;
  // Takes the object when it is signalled (a mutex: becomes owned; an
  // auto-reset event: is reset) and answers true; false when it is not.
  virtual bool TryTake() = 0;
  // Gives back what TryTake took (a wait for all that could not complete).
  virtual void Untake() = 0;
};

// Results, as the Windows wait codes.
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 0x102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kWaitInfinite = 0xFFFFFFFF;

// Waits up to timeoutMs (kWaitInfinite: without limit) for one of `objects`
// (waitAll: for all of them, taken together), and with watchInput for
// standard input to become readable. Returns the index of the object taken
// (0 with waitAll), objects.size() for input, or kWaitTimeout.
uint32_t WaitForObjects(const std::vector<WaitObject*>& objects, bool waitAll, uint32_t timeoutMs,
                        bool watchInput);

}  // namespace os
