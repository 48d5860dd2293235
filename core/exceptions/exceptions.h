// The system's exception hierarchy, the log marks, contract checks and the
// cannot-extract error.
//
// Flag bits of every exception: 0 = log it, 1 = report it with dump and stack
// trace, 2 = already logged. The run-time constructor sets 0 and 1; `EError`
// clears 0 (application errors are not logged unless marked with `ELog`).
#pragma once

#include <exception>
#include <source_location>
#include <string>

#include "platform/rtl/exception.h"

class TObject;

class ESException : public Exception {
  KALO_EXCEPTION(ESException, Exception)
 public:
  using Exception::Exception;
};

// An application error. Made with a message, it is not logged; made without
// arguments (`EError::MakeSilent()`), it is silent: the application's
// exception handler shows nothing for it.
class EError : public ESException {
  KALO_EXCEPTION(EError, ESException)
 public:
  // An empty message becomes "Ошибка приложения: ". Clears flag 0.
  explicit EError(const std::string& message);
  // The silent error: the same message and flags, `Silent()` true.
  static EError MakeSilent();
  bool Silent() const { return silent_; }

 protected:
  void SetSilent(bool value) { silent_ = value; }

 private:
  bool silent_ = false;
};

#define KALO_EERROR_CLASS(Self, Parent) \
  class Self : public Parent {          \
    KALO_EXCEPTION(Self, Parent)        \
   public:                              \
    using Parent::Parent;               \
  };

KALO_EERROR_CLASS(EHintException, EError)  // shown by the user interface as a hint
KALO_EERROR_CLASS(EInvalidDate, EError)    // invalid date or date text
KALO_EERROR_CLASS(EAppShutDown, EError)    // raised to end the application
KALO_EERROR_CLASS(ECantExtract, ESException)
KALO_EERROR_CLASS(ESContractViolated, ESException)
KALO_EERROR_CLASS(ECollectionException, ESException)  // item array index and overflow
#undef KALO_EERROR_CLASS

// An exception that the operating system raised inside the program (a page of
// a mapped file that could not be read).
class EExternalException : public ESException {
  KALO_EXCEPTION(EExternalException, ESException)
 public:
  using ESException::ESException;
};

// Marks `e` for the program log and the dump and returns it, so that a caller
// raises the result in one statement: `throw ELog(EError("..."), 1);`
// Flag 0 := (mode & 1) != 0, flag 1 := (mode & 2) == 0. `e` is copied as its
// static type: mark an exception held by a base reference with ELogInPlace.
template <class E>
E ELog(E e, int mode) {
  e.SetExceptionFlag(0, (mode & 1) != 0);
  e.SetExceptionFlag(1, (mode & 2) == 0);
  return e;
}
void ELogInPlace(Exception& e, int mode);

// The source place of a code address.
struct TLocation {
  std::string SourceName;
  int LineNumber = 0;
};

// What a location routine is given: the caller's code address and, where the
// compiler knows it, the caller's source place.
struct TCodeAddress {
  const void* address = nullptr;
  std::source_location source;
};

// Procedure variables that the general library sets at its start (exception
// reports) and clears at its end; nullptr until then.
using TGetLocationProc = void (*)(const TCodeAddress& address, TLocation& location);
using TAddExceptionContextProc = void (*)(Exception& e, const std::string& where,
                                          const std::string& text);
extern TGetLocationProc GetLocationProc;
extern TAddExceptionContextProc AddExceptionContext;

// Does nothing when `condition` holds; otherwise raises ESContractViolated
// with `msg` (or the internal-error text when empty) and, when a location
// routine is installed, the caller's module and line.
void Contract(bool condition, const std::string& msg = std::string(),
              std::source_location where = std::source_location::current());

// Raises ECantExtract with msg + #13 + the name of obj's class (or "not
// given" when obj is nullptr). Keeps the constructor's flags.
[[noreturn]] void RaiseCantExtract(const std::string& msg, const TObject* obj);

// False for EAbort and its descendants, true for every other exception.
bool RemovableException(const Exception& e);

// Appends the message of `e2` to that of `e` on a new line and marks `e` with
// `mode` as ELog does; returns `e`.
Exception& EConcat(Exception& e, const Exception& e2, int mode);

// The caller's code address.
#define GetCurrentEIP() (__builtin_return_address(0))

// The handover point: a handler that takes over an exception for good (logs
// or shows it and goes on) hands it over here. Its flag 0 is cleared and it
// becomes the head of the calling thread's exception chain; its previous
// reference receives the former head.
void HandOverException(const std::exception_ptr& e);
// The head of the calling thread's exception chain, or nullptr.
std::exception_ptr CurrentExceptionChain();

// Resource strings of the unit.
extern const char* const _stInternalError;   // 65344
extern const char* const _stLocationFormat;  // 65345
extern const char* const _stNoLocation;      // 65346
extern const char* const _stFileNotFound;    // 65369
extern const char* const _stObjectOfClass;   // 65374
extern const char* const _stObjectNotGiven;  // 65375
extern const char* const _stCallToAdm;
extern const char* const _stInPageError;

// The in-page I/O error of a mapped file or of the program's image (SIGBUS on
// Linux) ends the process with this exit code.
constexpr int kInPageErrorExitCode = 233;

// Called from the SIGBUS handler with the message in UTF-8; must be
// async-signal-safe (the program log writes it with one write()).
using TFatalLogHook = void (*)(const char* utf8, unsigned long length);
void SetFatalLogHook(TFatalLogHook hook);

// Installs the unit's handlers into the raise path (the SIGBUS handler) on the
// first of nested starts; the last stop restores what was there before.
void StartExceptionHooks();
void StopExceptionHooks();
