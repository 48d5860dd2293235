#include "platform/rtl/text_compare.h"

#include "platform/os/codepage.h"

namespace {

constexpr unsigned char kUpperYo = 0xA8;  // Ё in 1251
constexpr unsigned char kUpperIe = 0xC5;  // Е in 1251

// Collation weight of a character folded to upper case: byte order, except
// that Ё sorts right after Е instead of before every Cyrillic letter.
int Weight(char c) {
  auto u = static_cast<unsigned char>(os::UpperChar1251(c));
  if (u == kUpperYo) return kUpperIe * 2 + 1;
  return u * 2;
}

int FoldedCompare(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int d = Weight(a[i]) - Weight(b[i]);
    if (d != 0) return d;
  }
  return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

int CompareStr(std::string_view a, std::string_view b) {
  int r = a.compare(b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int d =
        static_cast<unsigned char>(AsciiUpper(a[i])) - static_cast<unsigned char>(AsciiUpper(b[i]));
    if (d != 0) return d;
  }
  return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

int AnsiCompareText(std::string_view a, std::string_view b) { return FoldedCompare(a, b); }

int AnsiCompareStr(std::string_view a, std::string_view b) {
  int r = FoldedCompare(a, b);
  if (r != 0) return r;
  // Same letters: the first position where the case differs decides, the
  // lower-case form first.
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    bool aLower = os::LowerChar1251(a[i]) == a[i];
    return aLower ? -1 : 1;
  }
  return 0;
}
