// Little-endian byte strings of numbers, for fixtures of stored forms.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/coding.h"

inline std::string Fixed16(uint16_t v) {
  std::string s(2, '\0');
  EncodeFixed16(s.data(), v);
  return s;
}
inline std::string Fixed32(uint32_t v) {
  std::string s(4, '\0');
  EncodeFixed32(s.data(), v);
  return s;
}
inline std::string Fixed64(uint64_t v) {
  std::string s(8, '\0');
  EncodeFixed64(s.data(), v);
  return s;
}
inline std::string Double(double v) {
  std::string s(8, '\0');
  EncodeDouble(s.data(), v);
  return s;
}
