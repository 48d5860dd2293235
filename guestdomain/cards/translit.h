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
// The same table read backwards, for a Latin name of the zone: upper-cased,
// the longest Latin form at each place becomes its Russian letter (SHCH Щ
// before SH Ш before S С), the first letter of the alphabet where several
// share a form (E Е, I И); Ъ and Ь are never made (IE reads И Е). Every
// other character is kept. False, with Russian empty, when a Latin letter
// has no form in the table (C, H, J, Q, W, X on their own): such a name was
// not written from Russian letters, and a guess would go to the state
// system as the guest's name.
bool TryTransliterateLatRusUpper(std::string_view Latin, std::string& Russian);
// The Latin key at the place of the upper-cased Russian letter on the
// keyboard ("Ф" gives 'A'); code 0 for the seven letters whose keys carry
// no Latin letter (Х, Ъ, Ж, Э, Б, Ю, Ё); any other character unchanged (not
// upper-cased).
char ChangeLayoutRusLatUpper(char Key);
