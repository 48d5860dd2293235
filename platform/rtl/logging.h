// The run time's logging procedure: where code that must not raise (a
// destructor that meets a failed flush or close) reports what it swallowed.
//
// The program log installs itself here at its start and puts the previous
// procedure back at its end. Until then a message goes to standard error,
// converted to UTF-8, so that no swallowed failure is lost without a trace.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class Exception;

// Receives one message in code page 1251; must not throw.
using TLoggingProc = void (*)(const std::string& text);

// Sets the procedure (nullptr restores standard error) and returns the
// previous one.
TLoggingProc SetLoggingProc(TLoggingProc proc);

// Hands `text` to the current logging procedure. Never throws.
void LogMessage(const std::string& text) noexcept;

// The fallback procedure: `text` in UTF-8 and a line end on standard error.
// A procedure that passes lines on to the one it replaced uses it when it
// replaced none.
void LogToStandardError(const std::string& text);

// Runs `step` where a failure must not escape (destructors, clean-up while
// another error is on its way): a failure is logged as "<what>: <message>",
// or "<what>." when it is no std::exception.
template <class Step>
void LogFailureOf(const char* what, Step&& step) noexcept {
  try {
    step();
  } catch (const std::exception& e) {
    LogMessage(std::string(what) + ": " + e.what());
  } catch (...) {
    LogMessage(std::string(what) + ".");
  }
}

// Frees every item of a container where nothing may raise (its destructor,
// clean-up after another error): each failed release is logged. FreeAll drops
// the item whose release failed before it raises, so every round ends with
// fewer items.
template <class Container>
void FreeAllLogged(Container& items) noexcept {
  while (items.Count() > 0) {
    LogFailureOf("Элемент списка не освобождён", [&] { items.FreeAll(); });
  }
}

// Whether exceptions are logged at all (on unless switched off).
bool IsExceptionLog();
void SetExceptionLog(bool on);

// The extended logging procedure: the exception reports install one that
// writes the full report (kind, a header line or "", the exception).
// nullptr restores the plain line. Returns the previous one.
using TExtendedLoggingProc = void (*)(uint8_t kind, const std::string& header, const Exception& e);
TExtendedLoggingProc SetExtendedLoggingProc(TExtendedLoggingProc proc);

// Writes the report of `e` (kind 2, no header) through the extended logging
// procedure, or "<class>: <message>" without one, and sets its flag 2
// (logged). Never throws.
void LogException(Exception& e) noexcept;
// LogException when `e` is marked for the log (flag 0), not logged yet
// (flag 2) and exception logging is on.
void LogExceptionIfNeed(Exception& e) noexcept;
