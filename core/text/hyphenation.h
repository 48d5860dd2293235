// The choice of a hyphenation point for a word that overflows the end of a
// line, for the text writers of printed documents.
//
// The text is in the OEM code page 866, as the text-mode writers keep it.
// Letters are Latin A-Z and Cyrillic А-Я (either case); vowels are A E I O U
// Y and А Е И О У Ы Э Ю Я, consonants the other Latin letters and Б В Г Д Ж
// З Й К Л М Н П Р С Т Ф Х Ц Ч Ш Щ; Ъ and Ь are neither. Positions are
// 1-based character counts: a point P breaks the text after its P-th
// character.
#pragma once

#include <string_view>

// The position after which a line of `s` that must end at column `width` is
// broken: the length of `s` when it is shorter than `width`; `width` when the
// character there is a blank; a point inside the word around `width`; the
// position before that word when the word is better moved whole to the next
// line; else `width` (a hard cut).
int DivString(std::string_view s, int width);

// Whether a hyphen is printed after position `pos` of `s` when the line was
// broken there (DivString): false at 0, at a hard cut (pos = width on a
// non-blank), at the end of `s`, next to a blank, and after a "-".
bool NeedDivStr(std::string_view s, int pos, int width);
