#include "lib/textout/paragraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The lines a paragraph writes, without their line ends.
struct Lines {
  void Add(const std::string& s) { got.push_back(s.substr(0, s.size() - 2)); }
  tParagraphWrite Sink() { return tParagraphWrite::Bind<&Lines::Add>(this); }
  std::vector<std::string> got;
};

TEST(JustifyToWidthTest, SpreadsTheFreeColumnsOverTheGaps) {
  struct Case {
    std::string in;
    int width;
    std::string out;
  } cases[] = {
      {"aa bb cc", 10, "aa  bb  cc"}, {"a b c d", 10, "a  b  c  d"}, {"  a   b  ", 8, "  a    b"},
      {"word", 10, "word"},           {"  lone  ", 10, "  lone  "},  {"aa bb", 3, "aa bb"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, JustifyToWidth(c.in, c.width)) << c.in;
}

TEST(SplitAtWidthTest, CutsAtBlanksOrHardAtTheWidth) {
  struct Case {
    std::string in;
    int width;
    bool pad;
    std::string first, rest;
  } cases[] = {
      {"short", 10, false, "short", ""},
      {"one two three", 8, false, "one two", "three"},
      {"one two three", 7, false, "one two", "three"},
      {"one   two", 5, true, "one  ", "two"},
      {"abcdefghij", 4, false, "abcd", "efghij"},
      {"ab cdefghij", 4, false, "ab", "cdefghij"},
      {"short", 8, true, "short   ", ""},
  };
  for (const Case& c : cases) {
    std::string first, rest;
    SplitAtWidth(c.in, first, rest, c.pad, c.width);
    EXPECT_EQ(c.first, first) << c.in;
    EXPECT_EQ(c.rest, rest) << c.in;
  }
}

TEST(ParagraphTest, FormatsAndWrapsLines) {
  struct Case {
    const char* name;
    uint8_t width, indent, firstIndent;
    tFirstLineMode firstMode;
    tJustifyMode justify;
    bool optimize;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"justified", 10, 0, 0, flm_AsIs, jmd_Width, false, "aa bb cc dd\r", {"aa  bb  cc", "dd"}},
      {"hard cut",
       5,
       0,
       0,
       flm_TrimLead,
       jmd_None,
       false,
       "abcdefghijkl\r",
       {"abcde", "fghij", "kl"}},
      {"right", 8, 0, 0, flm_AsIs, jmd_Right, false, "abc de\r", {"  abc de"}},
      {"centre", 8, 0, 0, flm_AsIs, jmd_Center, false, "ab cd ef gh\r", {"ab cd ef", "   gh   "}},
      {"indent first", 10, 2, 3, flm_Indent, jmd_None, false, "aa bb cc\r", {"     aa bb", "  cc"}},
      {"hanging",
       10,
       0,
       4,
       flm_Proj,
       jmd_None,
       false,
       "aaa bbb ccc ddd\r",
       {"aaa bbb", "    ccc", "    ddd"}},
      {"as is keeps the lead", 10, 0, 0, flm_AsIs, jmd_None, false, "  ab  cd\r", {"  ab  cd"}},
      {"trim lead", 10, 0, 0, flm_TrimLead, jmd_None, false, "  ab  cd\r", {"ab  cd"}},
      {"optimised blanks", 10, 0, 0, flm_TrimLead, jmd_None, true, "ab    cd   \r", {"ab cd"}},
      {"empty paragraph", 10, 0, 0, flm_AsIs, jmd_None, false, "\r", {""}},
      {"two paragraphs", 10, 0, 0, flm_AsIs, jmd_None, false, "ab\r\ncd\r", {"ab", "cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines;
    tParagraph p(lines.Sink());
    p.Width = c.width;
    p.Indent = c.indent;
    p.FirstIndent = c.firstIndent;
    p.FirstLineMode = c.firstMode;
    p.JustifyMode = c.justify;
    p.OptimizeSpaces = c.optimize;
    p.WriteStr(c.text);
    EXPECT_EQ(c.lines, lines.got);
  }
}

TEST(ParagraphTest, TextWithoutCarriageReturnWaitsForFlush) {
  Lines lines;
  tParagraph p(lines.Sink());
  p.Width = 20;
  p.WriteStr("one ");
  p.WriteStr("two");
  EXPECT_TRUE(lines.got.empty());
  p.Flush();
  EXPECT_EQ(std::vector<std::string>{"one two"}, lines.got);
  p.Flush();  // nothing pending, no paragraph end: no line
  EXPECT_EQ(1u, lines.got.size());
}

TEST(ParagraphTest, LineEndDefaultsToCrLf) {
  std::string out;
  struct Sink {
    std::string* out;
    void Add(const std::string& s) { *out += s; }
  } sink{&out};
  tParagraph p(tParagraphWrite::Bind<&Sink::Add>(&sink));
  p.Width = 10;
  p.WriteStr("a\r");
  p.SetLineEnd("|");
  p.WriteStr("b\r");
  p.SetLineEnd("\r\n");
  p.WriteStr("c\r");
  EXPECT_EQ("a\r\nb|c\r\n", out);
}

TEST(BlockTest, KeepsLinesAndPadsThem) {
  auto* paragraph = new tParagraph();
  paragraph->Width = 6;
  tBlock block(paragraph);
  block.PadRight = true;
  paragraph->WriteStr("abc defgh");
  block.Reset();
  EXPECT_EQ(2, block.LineCount());
  std::string s;
  EXPECT_TRUE(block.GetStr(s));
  EXPECT_EQ("abc   ", s);
  EXPECT_TRUE(block.GetStr(s));
  EXPECT_EQ("defgh ", s);
  EXPECT_FALSE(block.GetStr(s));
  EXPECT_EQ("      ", s);
  block.Clear();
  block.Reset();
  EXPECT_EQ(0, block.LineCount());
  EXPECT_FALSE(block.GetStr(s));
}

}  // namespace
