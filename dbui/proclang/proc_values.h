// Byte forms of the machine's floating values: the 10-byte extended is the
// x87 80-bit format, which is exactly `long double` on x86-64 (its first 10
// bytes); the 6-byte real goes through EncodeReal48/DecodeReal48 of
// platform/rtl/coding.h, whose 40-bit mantissa a double holds exactly.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/rtl/coding.h"

static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10,
              "the extended type needs the 80-bit x87 long double");

inline long double LoadExtended(const uint8_t* p) {
  long double v = 0;
  std::memcpy(&v, p, 10);
  return v;
}
inline void StoreExtended(uint8_t* p, long double v) { std::memcpy(p, &v, 10); }
