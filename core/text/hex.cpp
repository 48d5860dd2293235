// Hexadecimal text of binary data.
#include "core/text/hex.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/rtl/hex_digit.h"

std::string BinaryToStr(const void* p, int count) {
  static const char kDigits[] = "0123456789ABCDEF";
  const uint8_t* bytes = static_cast<const uint8_t*>(p);
  std::string r;
  r.reserve(count > 0 ? count * 2 : 0);
  for (int i = 0; i < count; ++i) {
    r += kDigits[bytes[i] >> 4];
    r += kDigits[bytes[i] & 0xF];
  }
  return r;
}

bool StrToBinary(const std::string& text, void* p) {
  if (text.size() % 2 != 0) return false;
  std::vector<uint8_t> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(p));
  return true;
}
