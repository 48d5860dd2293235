// Soundex over code page 866 text.
#include "core/text/phonetic.h"

#include <array>

#include "platform/os/codepage.h"

namespace {

using DigitTable = std::array<char, 256>;

DigitTable MakeDigitTable() {
  struct Group {
    char digit;
    const char* latin;
    const char* cyrillic;  // upper case, code page 1251 as written here
  };
  const Group groups[] = {{'1', "BFPV", "ВЙПФЧ"}, {'2', "CGJKQSXZ", "БГЖКЦ"}, {'3', "DT", "ДЗСТ"},
                          {'4', "L", "Л"},        {'5', "MN", "МН"},          {'6', "R", "Р"}};
  DigitTable table{};
  auto set = [&table](char c, char digit) { table[static_cast<unsigned char>(c)] = digit; };
  for (const Group& g : groups) {
    for (const char* p = g.latin; *p != '\0'; ++p) {
      set(*p, g.digit);
      set(static_cast<char>(*p - 'A' + 'a'), g.digit);
    }
    for (char c : os::AnsiToOem(g.cyrillic)) {
      set(c, g.digit);
      set(os::LowerChar866(c), g.digit);
    }
  }
  return table;
}

}  // namespace

std::string Soundex(std::string_view s) {
  if (s.empty()) return "0000";
  static const DigitTable digits = MakeDigitTable();
  std::string code(1, os::UpperChar866(s[0]));
  char last = 0;  // the first letter's own digit is not remembered
  for (size_t i = 1; i < s.size() && code.size() < 4; ++i) {
    const char d = digits[static_cast<unsigned char>(s[i])];
    if (d != 0 && d != last) {
      code += d;
      last = d;
    }
  }
  code.resize(4, '0');
  return code;
}
