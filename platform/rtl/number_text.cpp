/*
 * Converts between text and numbers or Booleans independently of the process locale. The Try
 * functions report a failure as false, and their raising partners turn that into one common error
 * quoting the text as it was given, blanks included. Boolean reading builds on the float reader
 * and falls back to words. The exact reader stands apart: it takes its text untrimmed and wants
 * '.' as the separator.
 */
#include "platform/rtl/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>

#include "platform/rtl/exception.h"

// Bytes are compared as unsigned, since code page 1251 letters lie above 127 and would count as
// blanks if negative. Text of blanks alone gives an empty string.
std::string TrimmedText(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

bool TryStrToInt64(std::string_view text, int64_t& out) {
  std::string s = TrimmedText(text);
  const char* first = s.data();
  // from_chars does not accept a leading '+'.
  if (!s.empty() && s[0] == '+') ++first;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
  // The whole text must be used up: "12a" stops at the 'a' and fails, though `out` already holds
  // 12.
  return ec == std::errc() && end == s.data() + s.size() && first != end;
}

int64_t StrToInt64(std::string_view text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) RaiseBadNumberText(text, "целым числом");
  return v;
}

bool TryStrToFloat(std::string_view text, double& out) {
  std::string s = TrimmedText(text);
  if (s.empty()) return false;
  // This filter also keeps out "inf" and "nan", which from_chars would accept. "1.234,5" becomes
  // "1.234.5" and fails later at the second point.
  for (char& c : s) {
    if (c == ',') c = '.';
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      return false;
  }
  const char* first = s.data();
  if (s[0] == '+') ++first;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

double StrToFloat(std::string_view text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) RaiseBadNumberText(text, "числом с плавающей точкой");
  return v;
}

std::string FloatToStr(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, ec == std::errc() ? end : buf);
  size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string exponent = s.substr(e + 1);
  bool negative = !exponent.empty() && exponent[0] == '-';
  // Drops the plus sign and leading zeros of the exponent: "1.5e-07" has the exponent "-07", of
  // which "7" remains, giving "1.5E-7"; "1e+20" gives "1E20".
  size_t digits = exponent.find_first_not_of("+-0");
  return mantissa + (negative ? "E-" : "E") +
         (digits == std::string::npos ? "0" : exponent.substr(digits));
}

bool TryExactFloat(std::string_view text, long double& out) {
  for (char c : text) {  // no "inf", "nan" or hexadecimal forms
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      return false;
  }
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(text.data(), last, out, std::chars_format::general);
  // Comes before the error code is looked at, because an out-of-range number still reports where
  // its text ends.
  if (end != last) return false;
  if (ec == std::errc()) return true;
  if (ec != std::errc::result_out_of_range) return false;
  // The fast reader refuses denormals as out of range; the C library's reader
  // rounds them correctly, in the "C" locale so that '.' is the separator.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (cLocale == static_cast<locale_t>(0)) return false;
  // strtold_l needs a closing zero, which a string_view does not promise.
  std::string copy(text);
  char* stop = nullptr;
  long double v = strtold_l(copy.c_str(), &stop, cLocale);
  // Overflow comes back as infinity and is refused here.
  if (stop != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

namespace {

// Folds the case of `a` alone, so `b` must be given in lower case.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

bool StrToBool(std::string_view text) {
  double d = 0;
  // Numbers go first, so "-1" and "0" from BoolToStr read back as true and false.
  if (TryStrToFloat(text, d)) return d != 0;
  std::string s = TrimmedText(text);
  if (SameWord(s, "true")) return true;
  if (SameWord(s, "false")) return false;
  RaiseBadNumberText(text, "логическим значением");
}

std::string BoolToStr(bool value) { return value ? "-1" : "0"; }

void RaiseBadNumberText(std::string_view text, const char* what) {
  throw EConvertError("\"" + std::string(text) + "\" не является правильным " + what + ".");
}
