// Float to integer conversions of stored and outside values. A cast of a
// float that the integer type cannot hold (NaN, an infinity, a value out of
// range) is undefined, so the range is checked first and a value out of it
// raises EConvertError.
#pragma once

#include <cstdint>

// trunc(Value) as int64_t.
int64_t TruncToInt64(long double Value);
// Value rounded to the nearest integer, halves away from zero (as llround).
int64_t RoundToInt64(long double Value);
// Whether trunc(Value) is a value of int64_t (false for NaN and infinities).
bool TruncFitsInt64(long double Value);
