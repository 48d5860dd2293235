// The millisecond tick count and sleeping, for retry windows and delays.
#pragma once

#include <cstdint>

namespace os {

// Milliseconds of a monotonic clock (never goes back when the wall clock is
// set); only differences mean something.
uint64_t TickCount();

// Sleeps `ms` milliseconds (resumed after signals until the time is up).
void SleepMs(unsigned ms);

}  // namespace os
