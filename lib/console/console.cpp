// The console base (console.h).
#include "lib/console/console.h"

// Keeps pending messages in a mutex-guarded list that is filled and emptied at the same end, and
// passes events to an optional handler.
void tConsole::SetAppPending(const tConsoleMessage& message) {
  std::lock_guard<std::mutex> guard(mutex_);
  pending_.push_back(message);
}

void tConsole::GetAppPending(tConsoleMessage& message) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (pending_.empty()) {
    // Only the code is cleared; the other fields keep the caller's values.
    message.Msg = 0;
    return;
  }
  message = pending_.back();
  pending_.pop_back();
}

bool tConsole::PendingAvailable() {
  std::lock_guard<std::mutex> guard(mutex_);
  return !pending_.empty();
}

void tConsole::DoHandleEvent(tConsoleMessage& message) {
  if (OnEvent) OnEvent(message);
}
