/*
 * Carries the run time's exceptions: class identity, the state captured when one is made, the
 * announcement before a throw, and the texts shown for it. Class tests follow parent pointers
 * between static records. The two hook pointers are process-wide and are called only through
 * AnnounceRaise, so a plain throw does not reach them.
 */
#include "platform/rtl/exception.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/format.h"

bool TExceptionClassInfo::InheritsFrom(const TExceptionClassInfo* other) const {
  // The walk starts at the class itself, so a class inherits from itself. Records are compared by
  // address, and a null other gives false.
  for (const TExceptionClassInfo* c = this; c != nullptr; c = c->parent) {
    if (c == other) return true;
  }
  return false;
}

Exception::Exception(std::string message) : message_(std::move(message)), flags_(0x03) {
  // errno is read but not reset, so the code may stem from an earlier call that has nothing to do
  // with this exception.
  systemError_ = errno;
  if (systemError_ != 0) systemErrorText_ = SysErrorMessage(systemError_);
}

ExceptClass Exception::StaticClass() {
  static const TExceptionClassInfo info{"Exception", nullptr};
  return &info;
}

bool Exception::GetExceptionFlag(int index) const {
  if (index < 0 || index > 7) return false;
  return (flags_ >> index) & 1;
}

void Exception::SetExceptionFlag(int index, bool value) {
  if (index < 0 || index > 7) return;
  if (value) {
    flags_ = static_cast<uint8_t>(flags_ | (1u << index));
  } else {
    // EAbort clears bit 0 this way: 0x03 becomes 0x02, and the other bits stay.
    flags_ = static_cast<uint8_t>(flags_ & ~(1u << index));
  }
}

void Exception::SetSystemError(int code) {
  systemError_ = code;
  systemErrorText_ = code != 0 ? SysErrorMessage(code) : std::string();
}

EOSError::EOSError(std::string message, int errorCode) : Exception(std::move(message)) {
  // The base constructor has already captured errno; the caller's code replaces it together with
  // its text.
  SetSystemError(errorCode);
}

TExceptionPreRaiseProc ExceptionPreRaise = nullptr;
TExceptionNotifyProc ExceptionNotify = nullptr;
thread_local bool ExceptionStackGatheringLocked = false;

void AnnounceRaise(Exception& e, const void* address) noexcept {
  try {
    // Both hooks share one try block, so a notifier that throws also keeps the pre-raise hook from
    // being called.
    if (TExceptionNotifyProc notify = ExceptionNotify) notify(e, address);
    if (TExceptionPreRaiseProc preRaise = ExceptionPreRaise) preRaise(&e, 0);
  } catch (...) {
    // The hooks swallow their own failures; the exception is raised anyway.
  }
}

std::string ExceptionErrorMessage(const Exception& e, const void* address) {
  Dl_info info{};
  std::string module;
  // A null address or one that belongs to no loaded module leaves the name empty, and the text is
  // still made.
  if (address != nullptr && dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
    module = info.dli_fname;
    const size_t slash = module.find_last_of('/');
    if (slash != std::string::npos) module.erase(0, slash + 1);
  }
  return Format(
      "Исключение %s в модуле %s по адресу $%llX.\r\n%s", e.ClassName().c_str(), module.c_str(),
      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)), e.Message().c_str());
}

std::string SysErrorMessage(int code) {
  char buf[256];
  // The GNU strerror_r returns the text, which may or may not be in buf.
  const char* text = strerror_r(code, buf, sizeof buf);
  return text != nullptr ? std::string(text) : std::string();
}

void RaiseLastOSError(int code) {
  throw EOSError("Системная ошибка. Код: " + std::to_string(code) + ".\r\n" + SysErrorMessage(code),
                 code);
}
