// Formatting of message texts in the printf manner (`Format`):
// %s takes a C string, %d an int, and so on. Texts are code page 1251 bytes.
#pragma once

#include <cstdint>
#include <string>

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The run time's text-to-integer conversion: blanks around and a leading "+"
// are allowed; anything else raises EConvertError.
int32_t StrToInt(const std::string& text);
