// Dotted codes: hierarchical numbers such as 1.2.3, kept as one byte per
// level. A code of N levels is N bytes; its text is the decimal levels joined
// by ".". A valid code text has 1 .. N levels, each 0 .. 255, the first
// 0 .. 254, and no non-zero level after a zero level (trailing zero levels
// mean "no deeper level", which keeps codes ordered as byte strings).
#pragma once

#include <cstdint>
#include <string>

// The first `count` levels, each left-padded with "0" to `width` digits,
// joined by "."; levels beyond the end of `code` are `width` zeros. E.g. the
// bytes 1, 2, 3 with width 3 give "001.002.003".
std::string CodeToStr(const std::string& code, int count, int width);
std::string CodeToStr(const uint8_t* code, int count, int width);

// Reads a code text of at most `n` levels into buf[0 .. n-1] (an empty level
// is 0; levels the text does not give are 0). False, writing nothing, for an
// invalid text.
bool StrToCode(const std::string& text, int n, uint8_t* buf);
// The code as a string of `n` byte characters; raises EConvertError
// "Неверное значение кода "<text>"" for an invalid text.
std::string StrToCode(const std::string& text, int n);
