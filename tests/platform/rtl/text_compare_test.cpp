// Text comparison in the run time's manner, Cyrillic included.
#include "platform/rtl/text_compare.h"

#include <gtest/gtest.h>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(TextCompareTest, OrderAndCase) {
  struct Case {
    const char* a;
    const char* b;
    int compareText, ansiText, ansiStr;
  };
  const Case cases[] = {
      {"abc", "ABC", 0, 0, -1},  // lower case first when only the case differs
      {"abc", "abd", -1, -1, -1},     {"ab", "abc", -1, -1, -1},
      {"привет", "ПРИВЕТ", 1, 0, -1},  // plain CompareText leaves Cyrillic alone
      {"ёж", "жук", -1, -1, -1},       // Ё sorts between Е and Ж
      {"ель", "ёж", 1, -1, -1},       {"Z", "а", -1, -1, -1},  // Latin before Cyrillic
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.compareText) << c.a << " " << c.b;
    EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.ansiText) << c.a << " " << c.b;
    EXPECT_EQ(Sign(AnsiCompareStr(c.a, c.b)), c.ansiStr) << c.a << " " << c.b;
    EXPECT_EQ(Sign(AnsiCompareStr(c.b, c.a)), -c.ansiStr) << c.a << " " << c.b;
  }
}

}  // namespace
