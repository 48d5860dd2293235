// Numbers written out in Russian words, for amounts in printed documents.
//
// All text is code page 1251. Group names follow the Russian plural rules
// (одна тысяча, две тысячи, пять тысяч; with the teens 11..14 always taking
// the "many" form).
#pragma once

#include <cstdint>
#include <string>

// `n` in words: "минус " for a negative value, then the non-zero groups of
// three digits from the highest down, each with its group name; "ноль" for 0.
// In the thousands group 1 and 2 are feminine (одна, две).
std::string CountInText(int64_t n);

// `value` in words with up to `precision` (at most 6) decimal places: the
// whole part, then " и " and the fraction as a count of tenths, hundredths,
// ... ("один и одна сотая" for 1.01). Trailing zeros of the rounded fraction
// are dropped ("один и пять десятых" for 1.5 at precision 3); a fraction that
// rounds up to a whole unit carries into the whole part (1.999 at precision 2
// is "два"); a negative value is "минус " and the words of its magnitude.
std::string Real2AStr(double value, uint16_t precision);

// The amount `value` in words without its fraction: Real2AStr(value, 0)
// ("двадцать одна тысяча" for 21000.75).
std::string FullText(double value);

// The form of a noun that goes with the count `n`: `one` for 1, 21, 31, ...;
// `few` for 2..4, 22..24, ...; `many` otherwise (and for 11..14).
std::string GetWordForm(int64_t n, const std::string& one, const std::string& few,
                        const std::string& many);
