// Numbers and Booleans as text, the run time's way: '.' is the decimal
// separator on output (',' is accepted on input), leading and trailing
// blanks are ignored on input, and a failed conversion raises EConvertError
// with a Russian text that quotes the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text without leading and trailing blanks and control characters.
std::string TrimmedText(std::string_view text);

// A decimal integer with an optional sign.
bool TryStrToInt64(std::string_view text, int64_t& out);
int64_t StrToInt64(std::string_view text);
// A decimal number ("1.5", "-2,25", "1E5"); no "inf" or "nan".
bool TryStrToFloat(std::string_view text, double& out);
double StrToFloat(std::string_view text);
// The general float format with 15 significant digits: "1.5", "1E20",
// "1.5E-7".
std::string FloatToStr(double value);

// The whole of `text` (an optional '-', digits, an optional fraction and
// exponent; no blanks) as the nearest long double, denormals included.
// False for any other text and for a value beyond the range.
bool TryExactFloat(std::string_view text, long double& out);

// A number (non-zero is true) or "True"/"False" in any letter case.
bool StrToBool(std::string_view text);
// "-1" for true, "0" for false.
std::string BoolToStr(bool value);

// Raises EConvertError "\"<text>\" не является правильным <what>.".
[[noreturn]] void RaiseBadNumberText(std::string_view text, const char* what);
