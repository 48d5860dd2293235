/*
 * Reduces a name to its key in two stages: the name is upper-cased, split and sorted into words,
 * then every word goes through a fixed chain of letter rules. Each rule works on what the earlier
 * ones left, so reordering them changes keys. Sorting comes before keying, which makes the order
 * of surname and first name irrelevant. Letters are handled as single bytes, so text and literals
 * must both be in code page 1251; the OEM variant converts on the way in and out.
 */
#include "descriptions/snd_name.h"

#include <algorithm>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"

namespace {

// One letter of a single-letter literal (code page 1251).
constexpr char L(const char (&letter)[2]) { return letter[0]; }

constexpr std::string_view kVowelsAndSigns = "ЁАЕИЙОУЪЫЬЭЮЯ";
constexpr std::string_view kVowels = "ЁАЕИЙОУЫЭЮЯ";
constexpr std::string_view kVowelsButU = "АЕИЙОЫЭЯ";
// Paired by position with the string below (Д gives Т, Х gives К), so both must keep the same
// length.
constexpr std::string_view kConsonantsFrom = "ГДЖЗПФХЩ";
constexpr std::string_view kConsonantsTo = "ЧТШСБВКШ";

bool In(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

bool EndsWith(const std::string& w, std::string_view tail) {
  return w.size() >= tail.size() && std::string_view(w).substr(w.size() - tail.size()) == tail;
}

// Deletes the letters whose mark is set.
void DeleteMarked(std::string& w, std::vector<bool>& marked) {
  std::string kept;
  for (size_t i = 0; i < w.size(); ++i) {
    if (!marked[i]) kept += w[i];
  }
  w = kept;
}

std::string WordKey(std::string w) {
  std::replace(w.begin(), w.end(), L("Ё"), L("Е"));
  std::erase_if(w, [](char c) { return c == L("Ъ") || c == L("Ь"); });
  // A word made only of signs is empty by now, and the rules below read w[0].
  if (w.empty()) return w;

  if (w[0] == L("О")) w[0] = L("А");
  if (w[0] == L("Щ")) w[0] = L("Ш");
  if (w[0] == L("Э") || w[0] == L("Я")) w[0] = L("Е");

  auto tail = w.begin() + 1;
  // Past the first letter Ю counts as У, and У becomes А if another vowel stands there too: БУНИН
  // gives БАНИН, but ЧУК keeps its У.
  if (std::any_of(tail, w.end(), [](char c) { return c == L("Ю") || c == L("У"); })) {
    std::replace(tail, w.end(), L("Ю"), L("У"));
    if (std::any_of(tail, w.end(), [](char c) { return In(kVowelsButU, c); })) {
      std::replace(tail, w.end(), L("У"), L("А"));
    }
  }

  // The loop below never replaces the first letter, so without this step an initial ДД would turn
  // into ДТ and stay two letters.
  if (w.size() >= 2 && w[0] == w[1] && !In(kVowelsAndSigns, w[0])) w.erase(0, 1);

  std::vector<bool> marked(w.size());
  for (size_t i = 1; i < w.size(); ++i) {
    if (!In(kVowelsAndSigns, w[i])) {
      if (const size_t at = kConsonantsFrom.find(w[i]); at != std::string_view::npos) {
        w[i] = kConsonantsTo[at];
      }
    }
    // Compares letters already replaced, so ДТ becomes ТТ and then a single Т. The last letter of
    // a run is the one kept.
    if (w[i] == w[i - 1]) marked[i - 1] = true;
  }
  DeleteMarked(w, marked);

  // The feminine ending goes first so that the next step sees the masculine form: ИВАНОВА, ИВАНОВ,
  // ИВАН. ИВАНОФФ ends the same way, its ФФ having become В above.
  if (EndsWith(w, "ОВА") || EndsWith(w, "ЕВА") || EndsWith(w, "ИНА") || EndsWith(w, "ЫНА")) {
    w.pop_back();
  }
  if (w.size() > 2 &&
      (EndsWith(w, "ОВ") || EndsWith(w, "ЕВ") || EndsWith(w, "АС") || EndsWith(w, "ИС"))) {
    w.resize(w.size() - 2);
  } else if (w.size() > 2 && In("СЦУЕ", w.back())) {
    w.pop_back();
  }

  // The word is shorter now, so the marks are sized anew. A run of vowels shrinks to one А: ЛЕОНИТ
  // gives ЛАНИТ.
  marked.assign(w.size(), false);
  for (size_t i = 1; i < w.size(); ++i) {
    if (In(kVowels, w[i]) && In(kVowels, w[i - 1])) {
      marked[i - 1] = true;
      w[i] = L("А");
    }
  }
  DeleteMarked(w, marked);

  if (w.size() > 2 && In(kVowels, w.back())) w.pop_back();
  return w;
}

// А to Я of code page 1251 (0xC0 to 0xDF); Ё is gone by then.
bool OnlyCyrillicCapitals(const std::string& word) {
  return std::all_of(word.begin(), word.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xC0 && byte <= 0xDF;
  });
}

}  // namespace

std::string StrToOSK_ANSI(std::string_view name) {
  std::string text = os::UpperCase1251(name);
  std::replace(text.begin(), text.end(), L("Ё"), L("Е"));
  // For a name of blanks only, npos + 1 is 0 and the whole text is erased, which gives an empty
  // key.
  text.erase(text.find_last_not_of(' ') + 1);
  std::replace(text.begin(), text.end(), ' ', '-');

  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('-', start), text.size());
    // Skips the empty pieces left by leading or repeated separators.
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return AnsiCompareStr(a, b) < 0;
  });

  std::string key;
  for (const std::string& word : words) {
    if (!OnlyCyrillicCapitals(word)) return {};
    key += WordKey(word);
  }
  return key;
}

std::string StrToOSK_OEM(std::string_view name) {
  return os::AnsiToOem(StrToOSK_ANSI(os::OemToAnsi(name)));
}
