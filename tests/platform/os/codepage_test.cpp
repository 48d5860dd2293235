#include "platform/os/codepage.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

TEST(CodepageTest, RoundTripsEveryCharacterOf1251) {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b != 0x98) all.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(os::Utf8ToCp1251(os::Cp1251ToUtf8(all)), all);
  EXPECT_EQ(os::Cp1251ToUtf8("Ёж"), std::string("\xD0\x81\xD0\xB6"));
}

TEST(CodepageTest, RefusesWhat1251CannotHold) {
  struct Case {
    std::string utf8;
    size_t badOffset;
  } cases[] = {
      {"ab\xE4\xB8\xAD", 2},  // a CJK character
      {"\xD0\x90\xC3", 2},    // a cut sequence
      {"x\xFFy", 1},          // not UTF-8 at all
  };
  for (const auto& c : cases) {
    std::string out;
    size_t bad = 99;
    EXPECT_FALSE(os::TryUtf8ToCp1251(c.utf8, &out, &bad)) << c.utf8;
    EXPECT_EQ(bad, c.badOffset);
    EXPECT_THROW(os::Utf8ToCp1251(c.utf8), EConvertError);
  }
}

TEST(CodepageTest, OemAndCase) {
  EXPECT_EQ(os::OemToAnsi(os::AnsiToOem("Привет, Ёлка!")), "Привет, Ёлка!");
  EXPECT_EQ(os::AnsiToOem("А"), "\x80");
  EXPECT_EQ(os::UpperCase1251("абвгдеёжзийклмнопрстуфхцчшщъыьэюя abc"),
            "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ABC");
  EXPECT_EQ(os::LowerCase1251("ЯЁZ"), "яёz");
  EXPECT_EQ(os::UpperCase866(os::AnsiToOem("ёжик")), os::AnsiToOem("ЁЖИК"));
  EXPECT_EQ(os::LowerCase866(os::AnsiToOem("ЁЖИК")), os::AnsiToOem("ёжик"));
}

TEST(CodepageTest, CheckedOemRefusesWhatOemCannotHold) {
  std::string out;
  size_t bad = 0;
  EXPECT_TRUE(os::TryAnsiToOem("Гость №1", &out, &bad));
  EXPECT_EQ(out, os::AnsiToOem("Гость №1"));
  EXPECT_FALSE(os::TryAnsiToOem("ab\x88" "c", &out, &bad));  // the euro sign
  EXPECT_EQ(bad, 2u);
  std::string text = os::AnsiToOem("Ёлка");
  os::OemToAnsiInPlace(text.data(), text.size());
  EXPECT_EQ(text, "Ёлка");
}
