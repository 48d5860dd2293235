// Formatting of message texts in the printf manner (`Format`):
// %s takes a C string, %d an int, and so on. Texts are code page 1251 bytes.
#pragma once

#include <string>

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
