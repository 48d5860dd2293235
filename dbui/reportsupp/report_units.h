// Report lengths: pixels at 96 per inch against centimetres and millimetres.
#pragma once

#include <cmath>
#include <cstdint>

inline constexpr double kPixelsPerCM = 37.7952755905511811;

inline double PixelToCM(int32_t Pixels) { return Pixels / kPixelsPerCM; }
inline int32_t CMToPixel(double CM) { return static_cast<int32_t>(std::lround(CM * kPixelsPerCM)); }
inline double PixelToMM(int32_t Pixels) { return Pixels / kPixelsPerCM * 10; }
inline int32_t MMToPixel(double MM) {
  return static_cast<int32_t>(std::lround(MM / 10 * kPixelsPerCM));
}
