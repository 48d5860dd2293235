// Dotted codes and their text form.
#include "core/text/codes.h"

#include <algorithm>
#include <vector>

#include "core/text/strings.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

std::string CodeToStr(const uint8_t* code, int count, int width) {
  return CodeToStr(std::string(reinterpret_cast<const char*>(code), count < 0 ? 0 : count), count,
                   width);
}

std::string CodeToStr(const std::string& code, int count, int width) {
  std::string r;
  for (int i = 0; i < count; ++i) {
    if (i > 0) r += '.';
    const int level = i < static_cast<int>(code.size()) ? static_cast<uint8_t>(code[i]) : 0;
    r += PadCharLeft(std::to_string(level), '0', width);
  }
  return r;
}

bool StrToCode(const std::string& text, int n, uint8_t* buf) {
  const std::vector<std::string> parts = Split(text, ".", false);
  if (n < 1 || static_cast<int>(parts.size()) > n) return false;
  std::vector<uint8_t> levels(n, 0);
  bool zeroSeen = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > (i == 0 ? 254 : 255) || (zeroSeen && value != 0)) return false;
    zeroSeen = zeroSeen || value == 0;
    levels[i] = static_cast<uint8_t>(value);
  }
  std::copy(levels.begin(), levels.end(), buf);
  return true;
}

std::string StrToCode(const std::string& text, int n) {
  std::string code(n < 0 ? 0 : n, '\0');
  if (!StrToCode(text, n, reinterpret_cast<uint8_t*>(code.data()))) {
    throw EConvertError(Format("Неверное значение кода \"%s\"", text.c_str()));
  }
  return code;
}
