// The rows of the bulk-load and update benchmarks, the same on both sides:
// ID (a permutation of 0..1000002, so unique but unsorted), CODE of 16
// (unique), NAME and NOTE of 40, blank-padded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

inline constexpr size_t kGuestCode = 16;
inline constexpr size_t kGuestText = 40;

inline int32_t MixedId(int32_t i) { return static_cast<int32_t>((int64_t{i} * 48271) % 1000003); }

inline std::string Padded(std::string s, size_t length) {
  s.resize(length, ' ');
  return s;
}
inline std::string GuestCode(int32_t i) {
  return Padded("C" + std::to_string(MixedId(i) * 7 + 3), kGuestCode);
}
inline std::string GuestText(int32_t i) { return Padded("Guest " + std::to_string(i), kGuestText); }
inline const std::string& GuestNote() {
  static const std::string note = Padded("Registered at the front desk", kGuestText);
  return note;
}

}  // namespace bench
