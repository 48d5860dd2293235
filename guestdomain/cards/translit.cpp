/*
 * Converts names between Russian and Latin letters through one table indexed by letter code, and
 * maps keys between the two keyboard layouts through a pair of parallel rows. Both name
 * conversions upper-case their input first, since the table covers capitals only.
 */
#include "guestdomain/cards/translit.h"

#include <array>

#include "platform/os/codepage.h"

namespace {

// "А" to "Я" in code page 1251 order, then "Ё".
constexpr std::array<const char*, 33> kLatin = {
    "A", "B", "V", "G", "D",  "E",  "ZH", "Z",  "I",    "I",  "K", "L", "M", "N",  "O",  "P", "R",
    "S", "T", "U", "F", "KH", "TS", "CH", "SH", "SHCH", "IE", "Y", "",  "E", "IU", "IA", "E"};
constexpr unsigned char kFirstLetter = 0xC0;  // "А"
constexpr unsigned char kYo = 0xA8;           // "Ё"
constexpr size_t kYoIndex = 32;
constexpr size_t kHardSignIndex = 26;  // "Ъ"

// The Russian keyboard rows and the Latin keys at the same places; 0: a key
// without a Latin letter.
constexpr std::string_view kRussianKeys = "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
constexpr char kLatinKeys[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0,
                               0,   'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0,
                               0,   'Z', 'X', 'C', 'V', 'B', 'N', 'M', 0,   0,   0};
// Both rows are indexed by the same place, so they must stay equally long. The count of 33 also
// holds only while each Russian letter is one byte in the source.
static_assert(sizeof(kLatinKeys) == 33 && kRussianKeys.size() == 33);

}  // namespace

std::string TransliterateRusLatUpper(std::string_view Text) {
  std::string result;
  for (char c : os::UpperCase1251(Text)) {
    const auto code = static_cast<unsigned char>(c);
    // Upper-casing leaves Russian codes at 0xC0 to 0xDF, that is indexes 0 to 31. Ж is 0xC6, index
    // 6, giving "ZH".
    if (code >= kFirstLetter) {
      result += kLatin[code - kFirstLetter];
    } else if (code == kYo) {
      result += kLatin[kYoIndex];
    } else {
      result += c;
    }
  }
  return result;
}

bool TryTransliterateLatRusUpper(std::string_view Latin, std::string& Russian) {
  Russian.clear();
  const std::string text = os::UpperCase1251(Latin);
  for (size_t at = 0; at < text.size();) {
    const auto code = static_cast<unsigned char>(text[at]);
    if (code < 'A' || code > 'Z') {
      Russian += text[at++];
      continue;
    }
    // The longest form that starts here; Ъ (IE) and Ь (nothing) left out.
    size_t best = 0, length = 0;
    // Stopping before the Ё entry lets "E" yield Е.
    for (size_t i = 0; i < kYoIndex; ++i) {
      const std::string_view form = kLatin[i];
      // A form must be strictly longer to win, so the first of equals stays: "I" gives index 8
      // (И), not 9 (Й). For "SHCH" the best moves from 17 (S) to 24 (SH) to 25 (SHCH).
      if (i == kHardSignIndex || form.empty() || form.size() <= length) continue;
      if (text.compare(at, form.size(), form) == 0) best = i, length = form.size();
    }
    // Letters already converted are dropped too, so the caller never sees half a name.
    if (length == 0) {
      Russian.clear();
      return false;
    }
    Russian += static_cast<char>(kFirstLetter + best);
    at += length;
  }
  return true;
}

char ChangeLayoutRusLatUpper(char Key) {
  const size_t place = kRussianKeys.find(os::UpperChar1251(Key));
  return place == std::string_view::npos ? Key : kLatinKeys[place];
}
