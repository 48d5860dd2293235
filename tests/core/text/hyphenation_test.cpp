#include "core/text/hyphenation.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/codepage.h"

namespace {

// Texts are written here in 1251 and given to the routines in 866.
std::string Oem(const std::string& ansi) { return os::AnsiToOem(ansi); }

TEST(DivString, Points) {
  struct Case {
    std::string text;
    int width;
    int expected;
  };
  const Case cases[] = {
      {"abc", 10, 3},           // shorter than the width
      {"one two three", 4, 4},  // a blank at the width
      {"ЭТО КОШКА", 8, 7},      // КОШ-КА
      {"КОШКА", 4, 3},          //
      {"кошка", 4, 3},          // lower case reads the same
      {"КОЛОБОК", 3, 2},        // vowel, then consonant + vowel: КО-ЛОБОК
      {"ПОДЪЕЗД", 4, 4},        // after Ъ: ПОДЪ-ЕЗД
      {"ДУЭТ", 2, 2},           // between two vowels
      {"HELLO", 3, 3},          // Latin letters
      {"(КОШКА),", 5, 4},       // punctuation before the word
      {"ЧЕРНО-БЕЛЫЙ", 3, 3},    // in the first part of a compound
      {"ЧЕРНО-БЕЛЫЙ", 6, 6},    // at its hyphen
      {"ЧЕРНО-БЕЛЫЙ", 9, 8},    // in the second part: БЕ-ЛЫЙ
      {"ЧЕРНО-ОНО", 8, 6},      // second part without a point: at the hyphen
      {"ТО КОШКА", 4, 3},       // no point this far in: the word moves whole
      {"XX ОНА", 5, 3},         // three letters are never hyphenated: moves whole
      {"AB STRONG", 7, 3},      // no split with a vowel on both sides: moves whole
      {"ZZZZZZZZZZ", 5, 5},     // no vowel anywhere: hard cut
      {"AB12CDEFGH", 5, 5},     // not one run of letters: hard cut
      {"СТРОКА", 2, 2},         // no vowel on the left of any point: hard cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DivString(Oem(c.text), c.width), c.expected) << c.text << " " << c.width;
  }
}

TEST(NeedDivStr, Hyphen) {
  struct Case {
    std::string text;
    int pos;
    int width;
    bool expected;
  };
  const Case cases[] = {
      {"ЭТО КОШКА", 7, 8, true},    {"ЭТО КОШКА", 0, 8, false},
      {"ЭТО КОШКА", 8, 8, false},    // hard cut
      {"ЭТО КОШКА", 3, 8, false},    // a blank follows
      {"ЭТО КОШКА", 4, 8, false},    // on a blank
      {"ЭТО КОШКА", 9, 12, false},   // the end of the text
      {"ЧЕРНО-БЕЛЫЙ", 6, 9, false},  // after a hyphen
      {"ЧЕРНО-БЕЛЫЙ", 8, 9, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NeedDivStr(Oem(c.text), c.pos, c.width), c.expected) << c.text << " " << c.pos;
  }
}

}  // namespace
