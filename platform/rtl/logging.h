// The run time's logging procedure: where code that must not raise (a
// destructor that meets a failed flush or close) reports what it swallowed.
//
// The program log installs itself here at its start and puts the previous
// procedure back at its end. Until then a message goes to standard error,
// converted to UTF-8, so that no swallowed failure is lost without a trace.
#pragma once

#include <string>

// Receives one message in code page 1251; must not throw.
using TLoggingProc = void (*)(const std::string& text);

// Sets the procedure (nullptr restores standard error) and returns the
// previous one.
TLoggingProc SetLoggingProc(TLoggingProc proc);

// Hands `text` to the current logging procedure. Never throws.
void LogMessage(const std::string& text) noexcept;
