// The message of the exception that a call raises, for tests that compare
// error texts byte for byte.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/exception.h"

// The message of the `E` that `f` raises; "<no error>" when it returns.
// Another exception passes through.
template <class E = Exception>
std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<no error>";
}
