/*
 * Converts numbers from 1 to 3999 to Roman numerals, and does the same for a number at the start
 * of a text. Outside that range the first routine empties its result, while the second leaves the
 * text alone.
 */
#include "core/text/roman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(CountInRomans, Numerals) {
  const std::pair<int64_t, std::string> cases[] = {
      {1, "I"},          {4, "IV"},        {9, "IX"},           {14, "XIV"},
      {40, "XL"},        {90, "XC"},       {400, "CD"},         {900, "CM"},
      {1994, "MCMXCIV"}, {2024, "MMXXIV"}, {3999, "MMMCMXCIX"},
  };
  for (const auto& [value, roman] : cases) {
    // Old contents must be replaced on success and cleared on failure, not added to.
    std::string s = "old";
    EXPECT_TRUE(CountInRomans(value, s)) << value;
    EXPECT_EQ(s, roman);
  }
  for (int64_t value : {int64_t{0}, int64_t{-1}, int64_t{4000}, INT64_MAX}) {
    std::string s = "old";
    EXPECT_FALSE(CountInRomans(value, s)) << value;
    EXPECT_EQ(s, "");
  }
}

TEST(StrCountInRomans, ReplacesLeadingNumber) {
  const std::pair<std::string, std::string> cases[] = {
      {"12", "XII"},
      {"  \t3 глава", "  \tIII глава"},
      {"12-я", "XII-я"},
      {"0012", "XII"},
      {"4000", "4000"},
      {"0", "0"},
      {"99999999999999999999999", "99999999999999999999999"},
      {"глава 3", "глава 3"},
      {"", ""},
  };
  // Blanks before the number and the text after it are kept, and leading zeros are dropped. The
  // row of 23 nines does not fit in 64 bits and must come back unchanged.
  for (const auto& [in, out] : cases) {
    std::string s = in;
    StrCountInRomans(s);
    EXPECT_EQ(s, out) << in;
  }
}

}  // namespace
