// A helper for cleanup sequences that must run to the end even when a step
// fails: each step runs, the first exception is kept, and it is raised again
// once every step has run. The bus uses it so that locks are released and
// entries and lists are freed when a handler raises.
#pragma once

#include <exception>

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

 private:
  std::exception_ptr first_;
};
