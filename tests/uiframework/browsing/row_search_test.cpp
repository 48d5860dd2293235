// Searching one text in a cell's display text.
#include "uiframework/browsing/row_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct CellCase {
  const char* text;
  const char* pattern;
  int start;
  tSearchOrientation orientation;
  tSearchOptions options;
  int expected;
};

TEST(FindTextInCellTest, RegionsCaseAndWholeWords) {
  const CellCase cases[] = {
      {"ab ab", "ab", -1, foDown, 0, 0},
      {"ab ab", "ab", 2, foDown, 0, 3},   // position relative to the whole text
      {"ab ab", "ab", 5, foDown, 0, -1},  // start at the end finds nothing
      {"ab ab", "ab", -1, foUp, 0, 3},    // backwards: the last occurrence
      {"ab ab", "ab", 3, foUp, 0, 0},     // it must lie wholly in 0 .. 3
      {"ab ab", "ab", 4, foUp, 0, 3},
      {"", "ab", -1, foDown, 0, -1},
      {"Иванов", "иван", -1, foDown, 0, 0},  // Cyrillic letters fold
      {"Иванов", "иван", -1, foDown, fptCaseSensitive, -1},
      {"xab ab", "ab", -1, foDown, fptWholeWord, -1},  // refused, not looked further
      {"x ab", "ab", -1, foDown, fptWholeWord, 2},
      {"ab.", "ab", -1, foDown, fptWholeWord, 0},
      {"abc", "ab", -1, foDown, fptWholeWord, -1},
      {"дом", "до", -1, foDown, fptWholeWord, -1},  // OEM Cyrillic is a word character
  };
  for (const CellCase& c : cases) {
    tSearchParams params;
    params.Orientation = c.orientation;
    params.Options = c.options;
    EXPECT_EQ(FindTextInCell(c.text, c.pattern, c.start, params), c.expected)
        << c.text << " / " << c.pattern << " from " << c.start;
  }
}

// A prepared text finds what FindTextInCell finds, for every start, both
// directions and every option: Cyrillic in both cases (Ё/ё included), a
// byte with no OEM counterpart (shown as "?" there, so it meets a "?"),
// word characters on both sides, patterns longer than the text; then
// random texts over a small alphabet of such bytes.
TEST(FindTextInCellTest, APreparedTextFindsWhatTheCellSearchFinds) {
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"ab ab", "ab"},
      {"Иванов иВАН", "иван"},
      {"ЁЛКА ёлка", "ёл"},
      {"дом_дом.дом", "дом"},
      {"a\x80?b", "?"},
      {"\x80\x98", "\x98"},
      {"x", "xyz"},
      {"aaaa", "aa"},
      {"Гость 12", "гость 1"},
      {"", "a"},
      {"abc", ""},
  };
  const std::string alphabet = "aA_ \xC0\xE0\xA8\xB8\x80?.9";
  std::mt19937 random(150);
  for (int i = 0; i < 300; ++i) {
    std::string text(random() % 9, ' ');
    std::string pattern(1 + random() % 3, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    for (char& c : pattern) c = alphabet[random() % alphabet.size()];
    pairs.emplace_back(text, pattern);
  }
  const tSearchOptions optionSets[] = {0, fptCaseSensitive, fptWholeWord,
                                       fptCaseSensitive | fptWholeWord};
  int found = 0;
  for (const auto& [text, pattern] : pairs) {
    for (tSearchOrientation orientation : {foDown, foUp}) {
      for (tSearchOptions options : optionSets) {
        tSearchParams params;
        params.Orientation = orientation;
        params.Options = options;
        const TCellTextMatcher matcher(pattern, params);
        for (int start = -2; start <= static_cast<int>(text.size()) + 1; ++start) {
          const int expected = FindTextInCell(text, pattern, start, params);
          found += expected >= 0;
          ASSERT_EQ(matcher.Find(text, start), expected)
              << "\"" << text << "\" / \"" << pattern << "\" from " << start << " up "
              << (orientation == foUp) << " options " << int(options);
        }
      }
    }
  }
  EXPECT_GT(found, 1000);  // the table is not all misses
}

}  // namespace
