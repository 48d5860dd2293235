// Decimal numbers in the 34-byte BCD record that stored fields of the BCD
// types hold, converted to and from text without any binary floating step.
//
// Byte layout (34 bytes):
//   0       precision: the number of decimal digits, 1 .. 64
//   1       bit 7 the sign (1 = negative), bit 6 unused here (written 0),
//           bits 0-5 the scale: how many of the digits follow the point
//   2 .. 33 64 digit nibbles, high nibble first: digit i is in byte
//           2 + i / 2, the high nibble for even i; nibbles past the
//           precision are 0
// Example: -12.5 is 03 81 12 50 00 ... 00.
#pragma once

#include <cstdint>
#include <string>

// In a namespace of its own: the run time has a TBcd and BcdToStr of its own
// (platform/rtl/bcd.h), and one program loads both libraries.
namespace BcdUtils {

struct TBcd {
  uint8_t Precision = 0;
  uint8_t SignSpecialPlaces = 0;
  uint8_t Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34);

inline constexpr int kMaxBcdDigits = 64;

// Reads an optional sign, digits and at most one '.' or ','; leading zeros of
// the whole part and trailing zeros of the fraction are dropped, so every
// number has one record. Raises EConvertError for any other text and for more
// than 64 digits.
TBcd StrToBcd(const std::string& text);
// The shortest text: "-12.5", "0", "0.05". Raises EConvertError for a record
// that is not a number (precision or scale out of range, a nibble above 9).
std::string BcdToStr(const TBcd& bcd);

double BcdToExtended(const TBcd& bcd);
TBcd ExtendedToBcd(double value);
int64_t BcdToInt64(const TBcd& bcd);
TBcd Int64ToBcd(int64_t value);

}  // namespace BcdUtils
