#include "platform/rtl/text_compare.h"

#include "platform/os/codepage.h"

namespace {

constexpr unsigned char kUpperYo = 0xA8;  // Ё in 1251
constexpr unsigned char kUpperIe = 0xC5;  // Е in 1251

// Collation weights of the characters folded to upper case: byte order,
// except that Ё sorts right after Е instead of before every Cyrillic letter.
// A table, because registry and list searches compare names in hot loops.
struct WeightTable {
  unsigned short w[256];
  WeightTable() {
    for (int c = 0; c < 256; ++c) {
      auto u = static_cast<unsigned char>(os::UpperChar1251(static_cast<char>(c)));
      w[c] = static_cast<unsigned short>(u == kUpperYo ? kUpperIe * 2 + 1 : u * 2);
    }
  }
};

const WeightTable& Weights() {
  static const WeightTable table;
  return table;
}

int FoldedCompare(std::string_view a, std::string_view b) {
  const unsigned short* w = Weights().w;
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    int d = w[static_cast<unsigned char>(a[i])] - w[static_cast<unsigned char>(b[i])];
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
