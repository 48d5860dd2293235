// The texts of the designer's dialogs under the keys the report model's
// dialogs are known by: numbers ("3300") and names ("fkNumber1"). Each text
// is a resource of type "FRXTEXT" of this library, in 1251.
#pragma once

#include <string>

inline constexpr const char* RT_FRXTEXT = "FRXTEXT";

// The text of the key; the key itself when there is none, so that callers
// can tell a missing text by the key left in it.
std::string frxGet(const std::string& Key);
std::string frxGet(int Id);
