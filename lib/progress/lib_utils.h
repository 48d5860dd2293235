// The start and end of the progress and status-line unit, and its small
// routines.
//
// The start (once per process, counted) replaces the core's status hooks
// (core/sys/ui_hooks.h) by status-line events that yield to locked texts
// (status_line.h), and installs a pre-raise hook that announces every
// announced exception on the application event list (kEvExceptionPreRaise)
// before the previous hook runs. The end restores all three hooks and frees
// the status-line locks. Both run on the main thread.
#pragma once

void StartLibUtils();
void StopLibUtils();

// Asks the application whether input is to be upper case; false when nobody
// answers.
bool GetUppercaseFlag();

// Raises EAppShutDown with an empty message.
[[noreturn]] void ShutDownApp();
