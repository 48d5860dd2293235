#include "guestdomain/cards/check_digits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CheckDigitsTest, INN) {
  struct Case {
    const char* text;
    TINNKind kind;
    uint8_t expected;
  };
  const Case cases[] = {
      {"500123456750", innPerson, kCheckValid},
      {"7707083893", innCompany, kCheckValid},
      // the length is judged before any character is read
      {"500123456750", innCompany, kCheckWrongLength},
      {"50012345675", innPerson, kCheckWrongLength},
      {"", innCompany, kCheckWrongLength},
      {"77070838Ж3", innCompany, kCheckBadCharacter},
      {"7707083 93", innCompany, kCheckBadCharacter},
      {"7707083894", innCompany, kCheckWrongDigits},
      // the eleventh digit is right, the twelfth wrong, and the other way
      {"500123456751", innPerson, kCheckWrongDigits},
      {"500123456740", innPerson, kCheckWrongDigits},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckINN(c.text, c.kind), c.expected) << c.text << " kind " << int(c.kind);
  }
}

TEST(CheckDigitsTest, SNILS) {
  struct Case {
    const char* text;
    uint8_t expected;
  };
  const Case cases[] = {
      {"112-233-445 95", kCheckValid},
      {"112-233-445 96", kCheckWrongDigits},
      // issued before check numbers: any check number passes
      {"001-001-998 77", kCheckValid},
      {"001-001-999 65", kCheckValid},
      {"001-001-999 77", kCheckWrongDigits},
      // sums of 100 and 101, and a remainder of 100 modulo 101, need 00
      {"001-019-997 00", kCheckValid},
      {"001-019-997 01", kCheckWrongDigits},
      {"001-029-888 00", kCheckValid},
      {"002-999-989 00", kCheckValid},
      {"002-999-989 100", kCheckWrongLength},
      {"", kCheckWrongLength},
      {"11223344595", kCheckWrongLength},
      {"112 233-445 95", kCheckBadCharacter},
      {"112-233-445-95", kCheckBadCharacter},
      {"112-233-4X5 95", kCheckBadCharacter},
      {"112-233-445 9X", kCheckBadCharacter},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckSNILS(c.text), c.expected) << c.text;
}

TEST(CheckDigitsTest, OnlyDigits) {
  std::string digits = "old";
  EXPECT_TRUE(StringContainsOnlyDigits(""));
  EXPECT_TRUE(StringContainsOnlyDigits("0123456789"));
  EXPECT_FALSE(StringContainsOnlyDigits("12 3"));
  EXPECT_TRUE(StringContainsOnlyDigits("", digits));
  EXPECT_EQ(digits, "");
  EXPECT_FALSE(StringContainsOnlyDigits("112-233-445 95", digits));
  EXPECT_EQ(digits, "11223344595");
}

}  // namespace
