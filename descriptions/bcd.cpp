/*
 * Converts between text and packed decimal records, with two digits to a byte. StrToBcd normalises
 * the text before packing and BcdToStr validates a record before unpacking it. The numeric
 * conversions all pass through these two, so they share the same checks and limits.
 */
#include "descriptions/bcd.h"

#include "platform/rtl/exception.h"
#include "platform/rtl/number_text.h"

namespace BcdUtils {

namespace {

constexpr uint8_t kSignBit = 0x80;
constexpr uint8_t kPlacesMask = 0x3F;

// Even positions are high nibbles. The caller keeps i below 64, the capacity of Fraction.
int Digit(const TBcd& bcd, int i) {
  uint8_t b = bcd.Fraction[i / 2];
  return i % 2 == 0 ? b >> 4 : b & 0x0F;
}

}  // namespace

TBcd StrToBcd(const std::string& text) {
  std::string s = TrimmedText(text);
  size_t pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
  std::string whole, fraction;
  bool point = false;
  for (; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '.' || c == ',') {
      if (point) RaiseBadNumberText(text, "значением BCD");
      point = true;
    } else if (c >= '0' && c <= '9') {
      (point ? fraction : whole) += c;
    } else {
      RaiseBadNumberText(text, "значением BCD");
    }
  }
  if (whole.empty() && fraction.empty()) RaiseBadNumberText(text, "значением BCD");
  // A whole part of zeros alone becomes empty, so "0,05" leaves only the digits "05": precision 2,
  // scale 2, first digit byte 05.
  whole.erase(0, whole.find_first_not_of('0') == std::string::npos ? whole.size()
                                                                   : whole.find_first_not_of('0'));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string digits = whole + fraction;
  // The scale has six bits, so at most 63 digits may follow the point although 64 digits fit in
  // all.
  if (digits.size() > kMaxBcdDigits || fraction.size() > kPlacesMask) {
    RaiseBadNumberText(text, "значением BCD");
  }
  if (digits.empty()) digits = "0";
  TBcd bcd;
  bcd.Precision = static_cast<uint8_t>(digits.size());
  // "-0" is stored without the sign bit, which keeps a single record for zero.
  bool zero = digits.find_first_not_of('0') == std::string::npos;
  bcd.SignSpecialPlaces =
      static_cast<uint8_t>(fraction.size() | (negative && !zero ? kSignBit : 0));
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[i] - '0';
    bcd.Fraction[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? d << 4 : d);
  }
  return bcd;
}

std::string BcdToStr(const TBcd& bcd) {
  int precision = bcd.Precision;
  int places = bcd.SignSpecialPlaces & kPlacesMask;
  // The precision range is settled before the digit loop, which would otherwise read past
  // Fraction.
  bool valid = precision >= 1 && precision <= kMaxBcdDigits && places <= precision;
  for (int i = 0; valid && i < precision; ++i) valid = Digit(bcd, i) <= 9;
  if (!valid) throw EConvertError("Неверное значение BCD.");
  std::string whole, fraction;
  for (int i = 0; i < precision; ++i) {
    char c = static_cast<char>('0' + Digit(bcd, i));
    if (i < precision - places) {
      if (!whole.empty() || c != '0') whole += c;
    } else {
      fraction += c;
    }
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (whole.empty()) whole = "0";
  std::string s = fraction.empty() ? whole : whole + "." + fraction;
  // A record of zero digits with the sign bit set still prints as "0".
  bool zero = s.find_first_not_of("0.") == std::string::npos;
  return (bcd.SignSpecialPlaces & kSignBit) != 0 && !zero ? "-" + s : s;
}

double BcdToExtended(const TBcd& bcd) { return StrToFloat(BcdToStr(bcd)); }
TBcd ExtendedToBcd(double value) { return StrToBcd(FloatToStr(value)); }
// A record with a fraction hands StrToInt64 a text that contains a point.
int64_t BcdToInt64(const TBcd& bcd) { return StrToInt64(BcdToStr(bcd)); }
TBcd Int64ToBcd(int64_t value) { return StrToBcd(std::to_string(value)); }

}  // namespace BcdUtils
