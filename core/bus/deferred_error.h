// A helper for cleanup sequences that must run to the end even when a step
// fails: each step runs, the first exception is kept, and it is raised again
// once every step has run. The bus uses it so that locks are released and
// entries and lists are freed when a handler raises.
#pragma once

#include <exception>

#include "platform/rtl/logging.h"

// What the log says of a failure during a destruction, which nothing may stop.
inline constexpr char kMsgDestructionFailed[] = "Ошибка при уничтожении объекта";

class TDeferredError {
 public:
  template <class F>
  void Run(F&& step) {
    try {
      step();
    } catch (...) {
      if (!first_) first_ = std::current_exception();
    }
  }
  bool Failed() const { return static_cast<bool>(first_); }
  // Raises the first kept exception, if any.
  void Rethrow() {
    if (first_) std::rethrow_exception(first_);
  }
  // For sequences that must not raise: logs the first kept exception, if any.
  void Log(const char* what) noexcept {
    if (first_) LogFailureOf(what, [this] { Rethrow(); });
  }

 private:
  std::exception_ptr first_;
};
