// General helpers of the engine.
#include "engine/base/utils.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/os/local_clock.h"
#include "platform/rtl/coding.h"

namespace {
const char* Bytes(const void* p) { return static_cast<const char*>(p); }
}  // namespace

int amMemCmp(const void* a, const void* b, uint32_t count) { return std::memcmp(a, b, count); }

void amMemMov(void* dest, const void* src, uint32_t count) { std::memmove(dest, src, count); }

void amGetDateTime(DATTIM& d) {
  const os::LocalDateTime now = os::LocalNow();
  d.hour = static_cast<uint8_t>(now.hour);
  d.minute = static_cast<uint8_t>(now.minute);
  d.second = static_cast<uint8_t>(now.second);
  d.msec4 = static_cast<uint8_t>(now.millisecond / 4);
  d.day = static_cast<uint8_t>(now.day);
  d.month = static_cast<uint8_t>(now.month);
  d.year = static_cast<uint16_t>(now.year);
}

int32_t amDivideUp(int32_t a, uint32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) + b - 1) / static_cast<int64_t>(b));
}

int32_t amRoundToBound(int32_t a, int32_t b) {
  const int64_t s = static_cast<int64_t>(a) + b - 1;
  return static_cast<int32_t>(s - s % b);
}

int32_t amSqrt(int32_t a) {
  if (a < 0) return 0;
  auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(a)));
  while (r * r > a) --r;
  while ((r + 1) * (r + 1) <= a) ++r;
  return static_cast<int32_t>(r);
}

uint32_t amMinUL(uint32_t a, int32_t b) {
  const uint32_t nb = b < 0 ? 0 : static_cast<uint32_t>(b);
  return a < nb ? a : nb;
}

int32_t bt2li(const void* p) { return static_cast<uint8_t>(*Bytes(p)); }
int32_t sh2li(const void* p) { return static_cast<int8_t>(*Bytes(p)); }
int32_t wd2li(const void* p) { return DecodeFixed16(Bytes(p)); }
int32_t sm2li(const void* p) { return static_cast<int16_t>(DecodeFixed16(Bytes(p))); }
int32_t li2li(const void* p) { return static_cast<int32_t>(DecodeFixed32(Bytes(p))); }
int32_t nm2li(const void* p) { return static_cast<int32_t>(DecodeFixed24(Bytes(p))); }
long double sn2ex(const void* p) { return std::bit_cast<float>(DecodeFixed32(Bytes(p))); }
long double db2ex(const void* p) { return std::bit_cast<double>(DecodeFixed64(Bytes(p))); }
