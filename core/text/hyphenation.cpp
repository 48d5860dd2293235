// Hyphenation points of Russian and Latin words.
#include "core/text/hyphenation.h"

#include <array>
#include <string>

#include "platform/os/codepage.h"

namespace {

enum LetterClass : char { kNotLetter = 0, kVowel, kConsonant, kSign };

using ClassTable = std::array<LetterClass, 256>;

// Classes of upper-case code page 866 letters.
ClassTable MakeClassTable() {
  ClassTable table{};
  auto set = [&table](std::string_view letters, LetterClass cls) {
    for (char c : letters) table[static_cast<unsigned char>(c)] = cls;
  };
  set("BCDFGHJKLMNPQRSTVWXZ", kConsonant);
  set("AEIOUY", kVowel);
  set(os::AnsiToOem("БВГДЖЗЙКЛМНПРСТФХЦЧШЩ"), kConsonant);
  set(os::AnsiToOem("АЕИОУЫЭЮЯ"), kVowel);
  set(os::AnsiToOem("ЪЬ"), kSign);
  return table;
}

LetterClass ClassOf(char upper) {
  static const ClassTable table = MakeClassTable();
  return table[static_cast<unsigned char>(upper)];
}

bool IsLetter(char c) { return ClassOf(os::UpperChar866(c)) != kNotLetter; }

bool HasBoth(std::string_view w) {
  bool vowel = false;
  bool consonant = false;
  for (char c : w) {
    vowel = vowel || ClassOf(c) == kVowel;
    consonant = consonant || ClassOf(c) == kConsonant;
  }
  return vowel && consonant;
}

// The point of one word (only letters) for a wanted position `pos`: 0 when
// there is none, the word's length when it fits whole.
int WordPoint(std::string_view word, int pos) {
  const std::string w = os::UpperCase866(word);
  const int n = static_cast<int>(w.size());
  if (pos <= 0 || n < 4) return 0;
  int vowels = 0;
  for (char c : w) {
    if (ClassOf(c) == kNotLetter) return 0;
    if (ClassOf(c) == kVowel) ++vowels;
  }
  if (vowels < 2 || !HasBoth(w)) return 0;
  if (pos >= n) return n;
  const std::string_view all = w;
  for (int p = pos; p >= 1; --p) {
    const std::string_view left = all.substr(0, p);
    const std::string_view right = all.substr(p);
    if (!HasBoth(left)) return 0;  // a shorter left part cannot gain one
    if (!HasBoth(right)) continue;
    const LetterClass end = ClassOf(left.back());
    const LetterClass begin = ClassOf(right.front());
    if (end == kSign || (end == kConsonant && begin == kConsonant) ||
        (end == kVowel && begin == kVowel) || left.back() == right.front() ||
        (end == kVowel && right.size() > 1 && ClassOf(right[1]) == kVowel)) {
      return p;
    }
  }
  return 0;
}

// The point of a word with surrounding punctuation and at most one inner "-"
// (a compound word), for a wanted position `pos`.
int TextPoint(std::string_view t, int pos) {
  const int n = static_cast<int>(t.size());
  if (pos >= n) return n;
  int first = 0;  // 0-based index of the first letter
  while (first < n && !IsLetter(t[first])) ++first;
  if (first == n) return 0;
  int last = n - 1;
  while (!IsLetter(t[last])) --last;
  int runEnd = first;  // one past the first run of letters
  while (runEnd <= last && IsLetter(t[runEnd])) ++runEnd;

  if (runEnd <= last && t[runEnd] == '-') {
    const int hyphen = runEnd + 1;  // 1-based position of the "-"
    if (pos < hyphen) {
      const int p = WordPoint(t.substr(first, runEnd - first), pos - first);
      return p == 0 ? 0 : p + first;
    }
    if (pos == hyphen) return hyphen;
    const int p = WordPoint(t.substr(hyphen, last + 1 - hyphen), pos - hyphen);
    return p == 0 ? hyphen : p + hyphen;
  }
  if (runEnd <= last) return 0;
  const int length = last + 1 - first;
  const int p = WordPoint(t.substr(first, length), pos - first);
  return p == 0 || p == length ? 0 : p + first;
}

}  // namespace

int DivString(std::string_view s, int width) {
  const int n = static_cast<int>(s.size());
  if (n < width) return n;
  if (width <= 0) return 0;
  if (s[width - 1] == ' ') return width;
  int a = width;  // 1-based start of the word around `width`
  while (a > 1 && s[a - 2] != ' ') --a;
  int end = width;  // 1-based last character of that word
  while (end < n && s[end] != ' ') ++end;
  const std::string_view word = s.substr(a - 1, end - a + 1);
  const int r = TextPoint(word, width - a + 1);
  if (r != 0) return a + r - 1;
  if (TextPoint(word, width) != 0) return a - 1;
  return width;
}

bool NeedDivStr(std::string_view s, int pos, int width) {
  const int n = static_cast<int>(s.size());
  if (pos <= 0) return false;
  if (pos >= n) return false;
  if (pos == width && s[pos - 1] != ' ') return false;
  if (s[pos - 1] == ' ' || s[pos] == ' ') return false;
  return s[pos - 1] != '-';
}
