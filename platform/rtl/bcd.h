// TBcd: a decimal number of up to 64 digits in the run time's packed form,
// the buffer of BCD dataset fields and the value that database records keep
// for their BCD columns.
//
// Byte layout (34 bytes, stored as they stand):
//   0      Precision: the count of digits held, 1..64
//   1      SignSpecialPlaces: bit 7 the sign (1 = negative), bit 6 special
//          (no value), bits 0..5 the digits after the decimal point
//          (at most Precision)
//   2..33  Fraction: the digits, two per byte, the first in the high nibble
//          of byte 2, each 0..9; nibbles past Precision are 0
// The number is the Precision digits with the last Places of them after the
// point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kBcdSize = 34;

struct TBcd {
  uint8_t Precision = 1;
  uint8_t SignSpecialPlaces = 0;
  uint8_t Fraction[32] = {};
};

// The 34 bytes of a value, and a value from them; a damaged layout (a
// precision outside 1..64, more places than digits, a nibble above 9, a set
// special bit, too few bytes) raises EConvertError.
std::string BcdToBytes(const TBcd& value);
TBcd BcdFromBytes(std::string_view bytes);

// "-12.5", "0", "1234567.0001": no exponent, '.' as the point (',' read as
// well). Text that is no decimal number, or needs more than 64 digits,
// raises EConvertError.
std::string BcdToStr(const TBcd& value);
TBcd StrToBcd(std::string_view text);
// Currency is an int64 scaled by 10000. A value beyond the currency's range
// raises EConvertError; digits past the fourth place are rounded half away
// from zero.
TBcd CurrToBcd(int64_t scaled);
int64_t BcdToCurr(const TBcd& value);
