// The run time's exception root. Every failure of the system is a C++
// exception derived from `Exception`, caught by reference.
//
// Besides the message an exception carries 8 flag bits (bit 0: to be logged,
// bit 1: report with dump and stack trace, bit 2: already logged), a context
// text that reports extend, the calling thread's last system error captured
// when the exception was made, a reference to the report's extra information
// and a reference to the previous exception of the thread.
//
// Each class declares its name and parent with KALO_EXCEPTION so that reports
// can name it and code can test "is an X" on a stored exception:
//   class EError : public ESException { KALO_EXCEPTION(EError, ESException) ... };
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

// Class information of an exception class (name and parent); a pointer to it
// identifies the class.
struct TExceptionClassInfo {
  const char* name;
  const TExceptionClassInfo* parent;
  bool InheritsFrom(const TExceptionClassInfo* other) const;
};
using ExceptClass = const TExceptionClassInfo*;

// What the exception reports gather when an exception is raised; opaque to
// the run time.
class TExceptionExtraInfoBase {
 public:
  virtual ~TExceptionExtraInfoBase() = default;
};

#define KALO_EXCEPTION(Self, Parent)                                                          \
 public:                                                                                      \
  static ExceptClass StaticClass() {                                                          \
    static const TExceptionClassInfo info{#Self, Parent::StaticClass()};                      \
    return &info;                                                                             \
  }                                                                                           \
  ExceptClass ClassType() const override { return StaticClass(); }                            \
  [[noreturn]] void Raise() const override { throw *this; }                                   \
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<Self>(*this); } \
                                                                                              \
 private:

class Exception : public std::exception {
 public:
  // Sets flags 0 and 1 (log, with dump) and captures the thread's last system
  // error (errno) and its text.
  explicit Exception(std::string message = std::string());
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  static ExceptClass StaticClass();
  virtual ExceptClass ClassType() const { return StaticClass(); }
  std::string ClassName() const { return ClassType()->name; }
  bool InheritsFrom(ExceptClass cls) const { return ClassType()->InheritsFrom(cls); }
  template <class E>
  bool Is() const {
    return InheritsFrom(E::StaticClass());
  }
  // Throws a copy of this exception with its dynamic type.
  [[noreturn]] virtual void Raise() const { throw *this; }
  virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }

  // Flag bits; an index above 7 reads false and writes nothing.
  bool GetExceptionFlag(int index) const;
  void SetExceptionFlag(int index, bool value);
  uint8_t Flags() const { return flags_; }

  const std::string& Context() const { return context_; }
  void AppendContext(const std::string& text) { context_ += text; }

  int SystemErrorCode() const { return systemError_; }
  const std::string& SystemErrorText() const { return systemErrorText_; }
  // Replaces the captured system error (used by exceptions that carry their own).
  void SetSystemError(int code);

  TExceptionExtraInfoBase* ExtraInfo() const { return extraInfo_.get(); }
  void SetExtraInfo(std::shared_ptr<TExceptionExtraInfoBase> info) { extraInfo_ = std::move(info); }

  // The exception of the thread that was taken over before this one.
  const std::exception_ptr& Previous() const { return previous_; }
  void SetPrevious(std::exception_ptr previous) { previous_ = std::move(previous); }

 private:
  std::string message_;
  int helpContext_ = 0;
  uint8_t flags_ = 0;
  std::string context_;
  int systemError_ = 0;
  std::string systemErrorText_;
  std::shared_ptr<TExceptionExtraInfoBase> extraInfo_;
  std::exception_ptr previous_;
};

// The silent exception: aborts an operation without a message to the user.
// It is made without the log flag, which the application's handler and the
// log read: a cancel is no error to report. A caller that wants an abort
// reported sets the flag.
class EAbort : public Exception {
  KALO_EXCEPTION(EAbort, Exception)
 public:
  explicit EAbort(std::string message = std::string()) : Exception(std::move(message)) {
    SetExceptionFlag(0, false);
  }
};

// A failed call of the operating system; keeps its own error code.
class EOSError : public Exception {
  KALO_EXCEPTION(EOSError, Exception)
 public:
  EOSError(std::string message, int errorCode);
};

// Raised when a stored value cannot be converted (variants, text to number).
class EConvertError : public Exception {
  KALO_EXCEPTION(EConvertError, Exception)
 public:
  using Exception::Exception;
};

// Raised on an out-of-range index of a run-time container.
class EListError : public Exception {
  KALO_EXCEPTION(EListError, Exception)
 public:
  using Exception::Exception;
};

// Raised by a checked cast to a class the object does not belong to.
class EInvalidCast : public Exception {
  KALO_EXCEPTION(EInvalidCast, Exception)
 public:
  EInvalidCast() : Exception("Недопустимое приведение типа") {}
};

// The text of a system error number (errno).
std::string SysErrorMessage(int code);

// Raises EOSError for a failed system call with error number `code`:
// "Системная ошибка. Код: <code>.\r\n<text>".
[[noreturn]] void RaiseLastOSError(int code);

// The pre-raise hook: a raiser that announces an exception before it leaves
// (reports want to see it while the raiser's state is still there) calls it
// with the exception and a second value of its own, passed on unchanged.
// nullptr until a library installs one; an installer keeps the previous value
// and calls it on.
using TExceptionPreRaiseProc = void (*)(Exception* e, uint32_t value);
extern TExceptionPreRaiseProc ExceptionPreRaise;

// The raise notifier: the exception reports install it to gather what a
// report needs (time, thread, stack trace) while the raiser's stack is still
// there. nullptr until installed.
using TExceptionNotifyProc = void (*)(Exception& e, const void* address);
extern TExceptionNotifyProc ExceptionNotify;

// Set around code whose exceptions are expected and frequent (probes):
// nothing is gathered for exceptions raised on this thread meanwhile.
extern thread_local bool ExceptionStackGatheringLocked;

// Announces `e` as raised at `address` (the raiser's code address): the
// notifier, then the pre-raise hook with a second value of 0. Never throws.
void AnnounceRaise(Exception& e, const void* address) noexcept;

// Raises `e` announced, so that its report can hold where it came from.
// C++ has no hook on `throw`; code raises through here when the exception
// may be reported:
//   RaiseAnnounced(ELog(EError("..."), 1));
template <class E>
[[noreturn]] __attribute__((noinline)) void RaiseAnnounced(E e) {
  AnnounceRaise(e, __builtin_return_address(0));
  throw e;
}

// The run time's standard text of an exception raised at `address`: its
// class, the program module and the address, then its message.
std::string ExceptionErrorMessage(const Exception& e, const void* address);
