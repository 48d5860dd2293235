/*
 * Checks the range in long double before each cast to int64_t, and raises EConvertError with the
 * value as it was given.
 */
#include "platform/rtl/float_cast.h"

#include <cmath>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace {

// -2^63 and 2^63, both exact in a long double and in a double.
constexpr long double kLow = -9223372036854775808.0L;
// The upper bound is exclusive, as the largest int64_t is 2^63 - 1.
constexpr long double kHigh = 9223372036854775808.0L;

[[noreturn]] void OutOfRange(long double Value) {
  throw EConvertError(Format("Число %Lg не может быть представлено целым числом", Value));
}

}  // namespace

bool TruncFitsInt64(long double Value) {
  const long double t = std::trunc(Value);
  return t >= kLow && t < kHigh;
}

int64_t TruncToInt64(long double Value) {
  if (!TruncFitsInt64(Value)) OutOfRange(Value);
  return static_cast<int64_t>(std::trunc(Value));
}

int64_t RoundToInt64(long double Value) {
  const long double r = std::round(Value);
  // The check is on the rounded value, since rounding can reach the bound. 2.5 gives 3 and -2.5
  // gives -3; NaN fails the negated test.
  if (!(r >= kLow && r < kHigh)) OutOfRange(Value);
  return static_cast<int64_t>(r);
}
