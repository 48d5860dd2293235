// Searching one text in a cell's display text.
#include "uiframework/browsing/row_search.h"

#include <gtest/gtest.h>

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

}  // namespace
