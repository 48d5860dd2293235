// Latin forms of Russian names, as the machine-readable zone of a passport
// writes them, and the Latin key under each Russian letter of the keyboard,
// so that a Latin name field accepts typing with the Russian layout on.
// Texts are code page 1251.
#pragma once

#include <string>
#include <string_view>

// Upper-cased, each of the 33 Russian letters replaced by its Latin form
// (Ж ZH, Х KH, Ц TS, Ч CH, Ш SH, Щ SHCH, Ъ IE, Ю IU, Я IA, Ь nothing, Ё E,
// Й I, …); every other character kept.
std::string TransliterateRusLatUpper(std::string_view Text);
// The Latin key at the place of the upper-cased Russian letter on the
// keyboard ("Ф" gives 'A'); code 0 for the seven letters whose keys carry
// no Latin letter (Х, Ъ, Ж, Э, Б, Ю, Ё); any other character unchanged (not
// upper-cased).
char ChangeLayoutRusLatUpper(char Key);
