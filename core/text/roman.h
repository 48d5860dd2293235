// Roman numerals for counts in printed documents (1 .. 3999).
#pragma once

#include <cstdint>
#include <string>

// s := the standard Roman numeral of `value` (I V X L C D M with the
// subtractive pairs IV, IX, XL, XC, CD, CM). Returns false and leaves s empty
// for a value outside 1 .. 3999.
bool CountInRomans(int64_t value, std::string& s);

// Replaces the decimal number at the start of `s` (after leading characters
// below #33, and up to the first non-digit) by its Roman numeral when it lies
// in 1 .. 3999; otherwise `s` stays as it is. "  12-я" becomes "  XII-я".
void StrCountInRomans(std::string& s);
