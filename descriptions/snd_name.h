// Phonetic keys of Russian names: names that sound alike, and the male and
// female forms of one surname, give the same key. Keys are stored and
// compared across stations, so every rule of the key is part of its format.
#pragma once

#include <string>
#include <string_view>

// The key of a name in code page 1251: its words ("-" or blanks between
// them) sorted and keyed one by one. Empty when a word holds anything but
// Cyrillic letters.
std::string StrToOSK_ANSI(std::string_view name);

// The same for a name in the OEM code page; the key is in the OEM code page.
std::string StrToOSK_OEM(std::string_view name);
