// Trimming, captions, buffer searches, line ends, words, joining, splitting,
// slicing and padding.
#include "core/text/strings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Strings, TrimmingAndCaptions) {
  // The limit of 7 reaches past the zero byte, yet the result is 2: the text ends at the zero, and
  // then its two trailing blanks are dropped.
  EXPECT_EQ(TrimLen("ab  \0zz", 7), 2);
  EXPECT_EQ(TrimLen("abc   ", 2), 2);
  EXPECT_EQ(TrimLen("   ", 3), 0);
  // Only blanks are cut, so the tab stops the cut from the right and stays in the result.
  EXPECT_EQ(TrimSp("  a b \t "), "a b \t");
  EXPECT_EQ(TrimSp("   "), "");
  EXPECT_EQ(TrimRightSp("  a  "), "  a");

  // A tilde pair turns into one "&" before its letter, while a tilde without a partner disappears
  // and leaves no mark.
  EXPECT_EQ(CStrToCaption("~F~ile ~x"), "&File x");
  // Here only the first "&" goes. The call below removes every one, the doubled "&&" too, which
  // leaves two blanks side by side.
  EXPECT_EQ(CaptionToString("&Save && &Exit"), "Save && &Exit");
  EXPECT_EQ(ReplaceAllCaptionToString("&Save && &Exit"), "Save  Exit");
  EXPECT_EQ(ConvertCStr("~Г~ости & номера"), "Гости & номера");
  // The literal is split after \x03 because a hex escape would otherwise take the "c" as a further
  // digit. Control bytes are dropped, but 0xFF is kept.
  EXPECT_EQ(FilterString("a\tb\r\n\x03"
                         "c\xFF"),
            "abc\xFF");
}

TEST(Strings, CompareTender) {
  struct Case {
    const char* a;
    const char* b;
    // How many characters of `a` were passed when matching stopped, skipped ones included: "~S
    // ave" against "sav" passes "~", "S", the blank, "a" and "v", so 5.
    int result;
  };
  const Case cases[] = {
      // The "&" and the two matching letters.
      {"&File", "fi", 3},
      // Marks and blanks are skipped on both sides.
      {"~S ave", "sav", 5},
      // OEM Cyrillic folds through UpCase.
      {"\xE0\xAF", "\x90\x8F", 2},
      {"File", "Fx", 1},
      {"ab", "abc", 2},
      {"File", "", 0},
      {"", "f", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareTender(c.a, c.b), c.result) << c.a << " / " << c.b;
  }
}

TEST(Strings, BufferSearches) {
  const char buf[] = "abcABCabc";
  struct Case {
    const char* pattern;
    // Offsets from 0, or -1 when not found: exact and case-blind search from the front, then the
    // same two from the back. "Ca" is exact at 5, but without case it already matches "cA" at 2.
    int first, text, last, lastText;
  };
  const Case cases[] = {
      {"abc", 0, 0, 6, 6},     {"ABC", 3, 0, 3, 6},
      {"Ca", 5, 2, 5, 5},      {"", 0, 0, 0, 0},
      {"xyz", -1, -1, -1, -1}, {"abcABCabcX", -1, -1, -1, -1},  // longer than the buffer
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(std::strlen(c.pattern));
    EXPECT_EQ(SearchStr(buf, 9, c.pattern, n), c.first) << c.pattern;
    EXPECT_EQ(SearchText(buf, 9, c.pattern, n), c.text) << c.pattern;
    EXPECT_EQ(SearchRStr(buf, 9, c.pattern, n), c.last) << c.pattern;
    EXPECT_EQ(SearchRText(buf, 9, c.pattern, n), c.lastText) << c.pattern;
  }
}

TEST(Strings, LineEndsAndMessageTexts) {
  // "\r\n" counts as one break, but "\n\r" as two, so "d\n\re" gets an empty line.
  EXPECT_EQ(CrLf("a\rb\nc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(CrLf("\n"), "\r\n");
  EXPECT_EQ(CrLf("\r"), "\r\n");
  EXPECT_EQ(ConvertMessageString("\x03Title\r\x03line\x03"), "Title\r\nline");
}

TEST(Strings, Words) {
  const TCharSet delims = TCharSet::Of(" ,;");
  const std::string s = " one, two;;three  two ";
  EXPECT_EQ(WordCount(s, delims), 4);
  EXPECT_EQ(WordCount("", delims), 0);
  EXPECT_EQ(WordCount(",,", delims), 0);
  // Positions count from 1, which leaves 0 free to mean that there is no such word.
  EXPECT_EQ(WordPosition(1, s, delims), 2);
  EXPECT_EQ(WordPosition(3, s, delims), 12);
  EXPECT_EQ(WordPosition(5, s, delims), 0);
  EXPECT_EQ(ExtractWord(3, s, delims), "three");
  EXPECT_EQ(ExtractWord(4, s, delims), "two");
  EXPECT_EQ(ExtractWord(0, s, delims), "");
  EXPECT_EQ(ExtractWord(5, s, delims), "");
  // "two" is both word 2 and word 4, and the first one wins. Case matters, as the next check
  // shows.
  EXPECT_EQ(WordNum("two", s, delims), 2);
  EXPECT_EQ(WordNum("TWO", s, delims), 0);

  EXPECT_TRUE(WordChars.Contains('_'));
  EXPECT_TRUE(WordChars.Contains('\x80'));  // OEM "А"
  EXPECT_TRUE(WordChars.Contains('\xF1'));  // OEM "ё"
  EXPECT_FALSE(WordChars.Contains('\xB0'));
  EXPECT_FALSE(WordChars.Contains('-'));
}

TEST(Strings, JoinSplitAndAppend) {
  // Empty parts are skipped together with their separator, so none leads or doubles.
  EXPECT_EQ(Join({"", "x", "", "y"}, ";"), "x;y");
  EXPECT_EQ(Join({"a", "b"}, ", "), "a, b");
  EXPECT_EQ(Join({}, ";"), "");

  using Parts = std::vector<std::string>;
  EXPECT_EQ(Split("a,,b", ",", true), (Parts{"a", "b"}));
  EXPECT_EQ(Split("a,,b", ",", false), (Parts{"a", "", "b"}));
  EXPECT_EQ(Split("a::b::", "::", false), (Parts{"a", "b", ""}));
  // The last argument drops empty parts, so empty text gives no part or one empty part. An empty
  // separator leaves the text whole.
  EXPECT_EQ(Split("", ",", true), Parts{});
  EXPECT_EQ(Split("", ",", false), Parts{""});
  EXPECT_EQ(Split("a,b", "", false), Parts{"a,b"});

  Parts a;
  ArrayAppend(a, "x");
  ArrayAppend(a, "");
  EXPECT_EQ(a, (Parts{"x", ""}));
}

TEST(Strings, SliceString) {
  struct Case {
    const char* s;
    int from, to;
    const char* result;
  };
  // Positions count from 1 and `to` is excluded. Negative ones count back from the end: in
  // "abcdef" -1 is position 6, so 2 to -1 gives "bcde". A zero `to` means through the end, and
  // bounds outside the text are clamped.
  const Case cases[] = {
      {"abcdef", -3, 0, "def"}, {"abcdef", 2, -1, "bcde"}, {"abc", 5, 0, ""},
      {"abcdef", 0, 3, "ab"},   {"abcdef", -10, 2, "a"},   {"abcdef", 3, 100, "cdef"},
      {"abcdef", 4, 4, ""},     {"abcdef", 4, 2, ""},      {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SliceString(c.s, c.from, c.to), c.result) << c.s << " " << c.from << " " << c.to;
  }
}

TEST(Strings, Padding) {
  // Five characters are missing, and the odd one goes to the right: two before, three after. Text
  // already long enough is returned uncut.
  EXPECT_EQ(PadChar("ab", '*', 7), "**ab***");
  EXPECT_EQ(PadChar("abc", '*', 3), "abc");
  EXPECT_EQ(PadChar("abcd", '*', 3), "abcd");
  EXPECT_EQ(PadCharLeft("7", '0', 3), "007");
  EXPECT_EQ(PadCharLeft("1234", '0', 3), "1234");
  EXPECT_EQ(PadCharRight("ab", '.', 4), "ab..");
  EXPECT_EQ(PadCharRight("abcd", '.', 4), "abcd");
}

}  // namespace
