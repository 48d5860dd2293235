// General helpers of the engine: memory compare and move, the date-time
// record, integer helpers and the readers that widen stored field values
// (little-endian) for sums and compares.
#pragma once

#include <cstdint>

// The engine's date-time record (8 bytes in memory).
struct DATTIM {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t msec4;  // milliseconds divided by 4 (0..249)
  uint8_t day;
  uint8_t month;
  uint16_t year;
};

// 0 when the `count` bytes are equal, non-zero otherwise.
int amMemCmp(const void* a, const void* b, uint32_t count);
// Moves `count` bytes; the areas may overlap.
void amMemMov(void* dest, const void* src, uint32_t count);
// Fills `d` from the local time.
void amGetDateTime(DATTIM& d);

// (a + b - 1) div b in 64-bit arithmetic; b must not be 0.
int32_t amDivideUp(int32_t a, uint32_t b);
// `a` rounded up to a multiple of `b`; b must not be 0.
int32_t amRoundToBound(int32_t a, int32_t b);
// 0 for a negative `a`, else the truncated square root.
int32_t amSqrt(int32_t a);
// min(a, max(0, b)).
uint32_t amMinUL(uint32_t a, int32_t b);

// Widening readers of one stored value.
int32_t bt2li(const void* p);      // unsigned byte
int32_t sh2li(const void* p);      // signed byte
int32_t wd2li(const void* p);      // unsigned 16-bit
int32_t sm2li(const void* p);      // signed 16-bit
int32_t li2li(const void* p);      // 32-bit
int32_t nm2li(const void* p);      // 3-byte record number
long double sn2ex(const void* p);  // IEEE single
long double db2ex(const void* p);  // IEEE double
