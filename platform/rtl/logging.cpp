// The run time's logging procedure and its standard-error fallback.
#include "platform/rtl/logging.h"

#include <atomic>
#include <cstdio>

#include "platform/os/codepage.h"

namespace {

std::atomic<TLoggingProc> gLoggingProc{nullptr};

}  // namespace

TLoggingProc SetLoggingProc(TLoggingProc proc) { return gLoggingProc.exchange(proc); }

void LogMessage(const std::string& text) noexcept {
  try {
    if (TLoggingProc proc = gLoggingProc.load()) {
      proc(text);
      return;
    }
    std::string line = os::Cp1251ToUtf8(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (...) {
    // Logging is the last resort of code that cannot raise: nothing is left to tell.
  }
}
