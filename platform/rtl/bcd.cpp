#include "platform/rtl/bcd.h"

#include <cstring>
#include <limits>

#include "platform/rtl/exception.h"

namespace {

constexpr char kBadBcd[] = "Неверное значение BCD";

int Digit(const TBcd& v, int i) {
  uint8_t b = v.Fraction[i / 2];
  return i % 2 == 0 ? b >> 4 : b & 0x0F;
}

void SetDigit(TBcd& v, int i, int d) {
  uint8_t& b = v.Fraction[i / 2];
  b = static_cast<uint8_t>(i % 2 == 0 ? (b & 0x0F) | (d << 4) : (b & 0xF0) | d);
}

int Places(const TBcd& v) { return v.SignSpecialPlaces & 0x3F; }

void Check(const TBcd& v) {
  bool ok = v.Precision >= 1 && v.Precision <= 64 && (v.SignSpecialPlaces & 0x40) == 0 &&
            Places(v) <= v.Precision;
  for (int i = 0; ok && i < 64; ++i) {
    int d = Digit(v, i);
    ok = i < v.Precision ? d <= 9 : d == 0;
  }
  if (!ok) throw EConvertError(kBadBcd);
}

// The digits of a value without sign or point; `places` of them are after it.
TBcd FromDigits(const std::string& digits, int places, bool negative) {
  size_t lead = 0;  // drop leading zeros of the whole part, keep one digit
  while (lead + 1 < digits.size() - places && digits[lead] == '0') ++lead;
  std::string d = digits.substr(lead);
  if (d.size() > 64) throw EConvertError(kBadBcd);
  TBcd v;
  v.Precision = static_cast<uint8_t>(d.size());
  bool zero = d.find_first_not_of('0') == std::string::npos;
  v.SignSpecialPlaces = static_cast<uint8_t>(places | (negative && !zero ? 0x80 : 0));
  for (size_t i = 0; i < d.size(); ++i) SetDigit(v, static_cast<int>(i), d[i] - '0');
  return v;
}

}  // namespace

std::string BcdToBytes(const TBcd& value) {
  Check(value);
  std::string out(kBcdSize, '\0');
  out[0] = static_cast<char>(value.Precision);
  out[1] = static_cast<char>(value.SignSpecialPlaces);
  std::memcpy(out.data() + 2, value.Fraction, sizeof value.Fraction);
  return out;
}

TBcd BcdFromBytes(std::string_view bytes) {
  if (bytes.size() < kBcdSize) throw EConvertError(kBadBcd);
  TBcd v;
  v.Precision = static_cast<uint8_t>(bytes[0]);
  v.SignSpecialPlaces = static_cast<uint8_t>(bytes[1]);
  std::memcpy(v.Fraction, bytes.data() + 2, sizeof v.Fraction);
  Check(v);
  return v;
}

std::string BcdToStr(const TBcd& value) {
  Check(value);
  int places = Places(value);
  int whole = value.Precision - places;
  std::string s;
  for (int i = 0; i < whole; ++i) {
    if (!s.empty() || Digit(value, i) != 0 || i == whole - 1)
      s += static_cast<char>('0' + Digit(value, i));
  }
  if (s.empty()) s.push_back('0');
  int last = value.Precision;  // trailing zeros after the point are dropped
  while (last > whole && Digit(value, last - 1) == 0) --last;
  if (last > whole) {
    s += '.';
    for (int i = whole; i < last; ++i) s += static_cast<char>('0' + Digit(value, i));
  }
  bool zero = s.find_first_not_of("0.") == std::string::npos;
  return (value.SignSpecialPlaces & 0x80) != 0 && !zero ? "-" + s : s;
}

TBcd StrToBcd(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string digits;
  int places = -1;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      if (places >= 0) ++places;
    } else if ((c == '.' || c == ',') && places < 0) {
      places = 0;
    } else {
      throw EConvertError(kBadBcd);
    }
  }
  if (digits.empty()) throw EConvertError(kBadBcd);
  if (places < 0) places = 0;
  if (places > 63) throw EConvertError(kBadBcd);
  return FromDigits(digits, places, negative);
}

TBcd CurrToBcd(int64_t scaled) {
  uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : scaled;
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  return FromDigits(digits, 4, scaled < 0);
}

int64_t BcdToCurr(const TBcd& value) {
  Check(value);
  int places = Places(value);
  int whole = value.Precision - places;
  // The value times 10000, rounded at the fifth place.
  unsigned __int128 acc = 0;
  constexpr unsigned __int128 kLimit = static_cast<unsigned __int128>(1) << 64;
  for (int i = 0; i < whole + 4; ++i) {
    int d = i < value.Precision ? Digit(value, i) : 0;
    acc = acc * 10 + d;
    if (acc >= kLimit) throw EConvertError(kBadBcd);
  }
  if (whole + 4 < value.Precision && Digit(value, whole + 4) >= 5) ++acc;
  bool negative = (value.SignSpecialPlaces & 0x80) != 0;
  unsigned __int128 max = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
  if (acc > max + (negative ? 1 : 0)) throw EConvertError(kBadBcd);
  return negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(acc))
                  : static_cast<int64_t>(acc);
}
