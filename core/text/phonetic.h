// The phonetic code of a name (Soundex), for "sounds like" searches.
//
// The text is in the OEM code page 866, as names in the engine's OEM tables
// are; Cyrillic letters are coded by the same six sound groups as the Latin
// ones.
#pragma once

#include <string>
#include <string_view>

// A 4-character code: the first character of `s` upper-cased, then the
// digits of the following letters (B F P V / В Й П Ф Ч = 1; C G J K Q S X Z /
// Б Г Ж К Ц = 2; D T / Д З С Т = 3; L / Л = 4; M N / М Н = 5; R / Р = 6),
// a digit being left out when it repeats the last one written (letters
// without a digit do not separate repeats), filled up with "0". "0000" for
// an empty text.
std::string Soundex(std::string_view s);
