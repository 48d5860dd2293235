// The run time's logging procedure and its standard-error fallback.
#include "platform/rtl/logging.h"

#include <atomic>
#include <cstdio>

#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"

namespace {

std::atomic<TLoggingProc> gLoggingProc{nullptr};
std::atomic<TExtendedLoggingProc> gExtendedLoggingProc{nullptr};
std::atomic<bool> gExceptionLog{true};

}  // namespace

TLoggingProc SetLoggingProc(TLoggingProc proc) { return gLoggingProc.exchange(proc); }

void LogToStandardError(const std::string& text) {
  std::string line = os::Cp1251ToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void LogMessage(const std::string& text) noexcept {
  try {
    if (TLoggingProc proc = gLoggingProc.load()) {
      proc(text);
      return;
    }
    LogToStandardError(text);
  } catch (...) {
    // Logging is the last resort of code that cannot raise: nothing is left to tell.
  }
}

bool IsExceptionLog() { return gExceptionLog.load(); }
void SetExceptionLog(bool on) { gExceptionLog.store(on); }

TExtendedLoggingProc SetExtendedLoggingProc(TExtendedLoggingProc proc) {
  return gExtendedLoggingProc.exchange(proc);
}

void LogException(Exception& e) noexcept {
  try {
    if (TExtendedLoggingProc proc = gExtendedLoggingProc.load()) {
      proc(2, std::string(), e);
    } else {
      LogMessage(e.ClassName() + ": " + e.Message());
    }
  } catch (...) {
    // As LogMessage: the last resort has nobody left to tell.
  }
  e.SetExceptionFlag(2, true);
}

void LogExceptionIfNeed(Exception& e) noexcept {
  if (e.GetExceptionFlag(0) && !e.GetExceptionFlag(2) && IsExceptionLog()) LogException(e);
}
