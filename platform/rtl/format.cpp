/*
 * Builds text by printf rules and reads whole decimal numbers, raising EConvertError for text that
 * is not one.
 */
#include "platform/rtl/format.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "platform/rtl/exception.h"

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It uses up its argument list, so the second pass needs the other
  // one.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // One extra byte takes the terminator and is then cut off.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

int32_t StrToInt(const std::string& text) {
  std::string_view s = text;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  // from_chars accepts a minus but no plus. Text left over, as in "12a", and numbers beyond
  // int32_t raise below.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
    throw EConvertError(Format("'%s' is not a valid integer value", text.c_str()));
  }
  return value;
}
