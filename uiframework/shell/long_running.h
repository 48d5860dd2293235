// A process-wide count of long-running operations (progress windows and
// the like), which automatic actions consult before they disturb the user.
// UI thread only; not locked.
#pragma once

#include <cstdint>

// True adds one to the count; false takes one away and, when the count is
// then 0 or less, notes the time (os::TickCount) it dropped to zero.
void SetActiveLongRunningProccess(bool Active);
// The count is above 0.
bool IsLongRunningProccessActive();
// More than Milliseconds have passed since the count last dropped to zero.
bool WasLongRunningProccessEndedBefore(uint64_t Milliseconds);
