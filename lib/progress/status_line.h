// The status line: texts go out as application events (progress_events.h),
// and a list of locked texts takes precedence over the texts of the core's
// status-message hook while any lock is held.
//
// The lock list is one per process, unlocked: these routines are for the
// main thread.
#pragma once

#include <string>

// Identifies one lock; only compared, never read through.
using TStatusLockHandle = const void*;

// Shows " " + text and keeps it as a lock until UnLockStatusLine(handle).
// Equal texts each keep their own entry.
void LockStatusLine(const std::string& text, TStatusLockHandle& handle);
// Removes the lock; the greatest remaining text (byte order of the locale
// comparison) is shown again, or the status line is given back when none
// remains. A handle no longer in the list does nothing.
void UnLockStatusLine(TStatusLockHandle handle);
// Whether any lock is held.
bool StatusLineLocked();
// Frees every lock without a send (the unit's end).
void FreeStatusLineLocks();

// Sends the status text or the give-back event on the application list.
void SendStatusText(const std::string& text);
void SendEnableStatus();
