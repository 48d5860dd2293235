// Comparison of code page 1251 text in the manner of the run time's string
// routines: plain comparisons that fold only the ASCII letters, and the
// "Ansi" ones that know the Cyrillic letters and order text as a Russian
// reader expects (Ё/ё right after Е/е, a lower-case letter before its
// upper-case form when the texts differ only in case). The machine's locale
// is never asked, so the order is the same on every system.
//
// Every routine returns a negative number, 0 or a positive number as the
// first text sorts before, equal to or after the second.
#pragma once

#include <string_view>

// Byte by byte, case-sensitive.
int CompareStr(std::string_view a, std::string_view b);
// ASCII letters folded to upper case, other bytes as they are.
int CompareText(std::string_view a, std::string_view b);
// Case-sensitive in the Russian order described above.
int AnsiCompareStr(std::string_view a, std::string_view b);
// Case-insensitive in the Russian order (Latin and Cyrillic letters folded).
int AnsiCompareText(std::string_view a, std::string_view b);

inline bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }
inline bool AnsiSameText(std::string_view a, std::string_view b) {
  return AnsiCompareText(a, b) == 0;
}
