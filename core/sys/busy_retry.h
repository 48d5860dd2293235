// The core's busy retry: a file operation that fails with a busy error is
// tried again for FileRepeatDelay x FileCountRepeat ms (250 ms) in
// FileRepeatDelay ms steps.
#pragma once

#include "core/sys/ui_hooks.h"
#include "platform/os/errors.h"
#include "platform/os/ticks.h"

extern int FileCountRepeat;
extern int FileRepeatDelay;

// Runs `attempt` (returning 0 or an errno) at once and, while it fails with
// an error that `retryable` accepts and the window has not passed, again
// after each Delay(FileRepeatDelay). Returns the last result (the failure
// of the last try once the window has passed).
template <class Attempt, class Retryable>
int RetryWhileBusy(Attempt attempt, Retryable retryable) {
  const uint64_t start = os::TickCount();
  const uint64_t window = static_cast<uint64_t>(FileRepeatDelay) * FileCountRepeat;
  for (;;) {
    int err = attempt();
    if (err == 0 || !retryable(err)) return err;
    Delay(FileRepeatDelay);
    if (os::TickCount() - start >= window) return err;
  }
}

template <class Attempt>
int RetryWhileBusy(Attempt attempt) {
  return RetryWhileBusy(attempt, os::IsBusyError);
}
