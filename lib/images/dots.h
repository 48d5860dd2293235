// Device coordinates computed from report data. Numbers in a report can be
// anything ("#LFT#1e300#"), and a double beyond the int range must never be
// converted as it stands; no page is a billion dots wide, so positions are
// held within that, which also leaves room to add two of them.
#pragma once

#include <cmath>
#include <cstdint>

inline constexpr double kMaxDots = 1e9;

// Value truncated toward zero and held within +-kMaxDots; NaN gives 0.
inline int32_t TruncDots(double Value) {
  if (!(Value == Value)) return 0;
  return static_cast<int32_t>(std::trunc(std::fmax(-kMaxDots, std::fmin(kMaxDots, Value))));
}
// Value rounded to the nearest (ties to even), held as TruncDots.
inline int32_t RoundDots(double Value) { return TruncDots(std::nearbyint(Value)); }
