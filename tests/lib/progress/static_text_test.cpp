/*
 * Checks how text is broken into lines, centred, indented and poured through a row of boxes, and
 * how an object is asked for its import name. The wrapping tests rest on a scanner that returns
 * one line per call and keeps its place in the line info between calls. Fixed cases give exact
 * results, and random texts check that the scan always ends.
 */
#include "lib/progress/static_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/objects/sobject.h"
#include "lib/objects/subjects.h"

namespace {

// Collects the lines until the scanner reports the end. LineStart counts from 1, hence the
// subtraction.
std::vector<std::string> Lines(const std::string& text, int width, bool tildes = false) {
  tLineInfo info;
  info.Width = width;
  info.Tildes = tildes;
  std::vector<std::string> lines;
  while (GetLineInfo(text, info)) lines.push_back(text.substr(info.LineStart - 1, info.Len));
  return lines;
}

TEST(StaticTextTest, BreaksAfterWordsAndCutsLongWords) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  // A line takes whole words while they fit: at width 9 "one two" fits, but "three four" needs 10
  // and is split. The space at a break belongs to neither line, and an empty line between two line
  // ends is kept.
  const Case cases[] = {
      {std::string(100, 'x'), 74, {std::string(74, 'x'), std::string(26, 'x')}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"abcdefghij klm", 10, {"abcdefghij", "klm"}},
      {"ab\r\n\r\ncd", 74, {"ab", "", "cd"}},
      {"ab\r\ncd", 74, {"ab", "cd"}},
      {"short", 74, {"short"}},
      {"", 74, {}},
      {"abc", 0, {"a", "b", "c"}},  // a width of 0 still moves on
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.text;
}

// Any text and width: every line moves the scan on and lies inside the text.
TEST(StaticTextTest, AnyTextEndsWithLinesInsideIt) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(3);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = "ab ~\r\n\x03"[random() % 7];
    tLineInfo info;
    info.Width = static_cast<int32_t>(random() % 6);
    info.Tildes = random() % 2 == 0;
    int lines = 0;
    for (int32_t pos = info.Pos; GetLineInfo(text, info); pos = info.Pos) {
      // The place must grow with each line, or the loop would not end.
      ASSERT_GT(info.Pos, pos) << text;
      ASSERT_GE(info.LineStart, 1);
      ASSERT_LE(info.LineStart - 1 + info.Len, static_cast<int32_t>(text.size()));
      // The texts have at most 39 characters and each line uses at least one, so a higher count
      // means a runaway scan.
      ASSERT_LE(++lines, 41);
    }
  }
}

TEST(StaticTextTest, TildesTakeNoWidthAndNeverSplit) {
  tLineInfo info;
  info.Width = 2;
  info.Tildes = true;
  ASSERT_TRUE(GetLineInfo("~ab~", info));
  // Len covers the tildes, since it is used to cut the text; VisibleLen is what is held against
  // the width.
  EXPECT_EQ(info.Len, 4);
  EXPECT_EQ(info.VisibleLen, 2);
  EXPECT_EQ(Lines("~ab~ cd", 2, true), (std::vector<std::string>{"~ab~", "cd"}));
  // Without Tildes they are ordinary characters.
  EXPECT_EQ(Lines("~ab~", 2), (std::vector<std::string>{"~a", "b~"}));
}

TEST(StaticTextTest, WrapsCentresAndIndents) {
  // The literal is split because "a" and "b" are hex digits and would be read as part of the
  // escape. The mark centres its own line only: "ab" in 6 gets two spaces on each side, "cd" stays
  // at the left.
  EXPECT_EQ(WrapStaticTextEx("\x03"
                             "ab\r\ncd",
                             6, 0),
            "  ab  \r\ncd");
  // The indent comes on top of the width: "one two" fills all 7 columns.
  EXPECT_EQ(WrapStaticTextEx("one two three", 7, 2), "  one two\r\n  three");
  const std::string longText = std::string(30, 'a') + " " + std::string(50, 'b');
  EXPECT_EQ(WrapStaticText(longText), std::string(30, 'a') + "\r\n" + std::string(50, 'b'));
}

TEST(StaticTextTest, TextFlowsFromBoxToBox) {
  std::vector<std::string> parts;
  // Each box gives a width and a number of lines; what does not fit flows into the next one.
  WrapStaticTextMulti("one two three four five", {{3, 1}, {5, 2}, {10, 5}}, parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"one", "two\r\nthree", "four five"}));
  WrapStaticTextMulti("x", {{3, 1}, {3, 1}}, parts);
  // The old parts are replaced, and a box that gets no text still has its empty entry.
  EXPECT_EQ(parts, (std::vector<std::string>{"x", ""}));
}

// Answers with a length byte followed by the characters, without a closing zero.
class TNamed : public objlib::tSObject {
  KALO_CLASS(TNamed, objlib::tSObject)
 public:
  void StandardDispatch(void* message) override {
    auto* m = static_cast<objlib::tSMessage*>(message);
    if (m->Command != 29017) return;
    auto* buffer = static_cast<unsigned char*>(m->Data.Pointer);
    buffer[0] = 4;
    std::memcpy(buffer + 1, "REGS", 4);
  }
};

class TNameless : public objlib::tSObject {
  KALO_CLASS(TNameless, objlib::tSObject)
 public:
  void StandardDispatch(void* message) override {
    static_cast<objlib::tSMessage*>(message)->Data.Pointer = nullptr;
  }
};

TEST(StaticTextTest, ImportNameIsAskedOfObjectLibraryObjects) {
  Owned<TNamed> named(new TNamed);
  EXPECT_EQ(GetImportName(named.get()), "REGS");
  Owned<TNameless> nameless(new TNameless);
  EXPECT_EQ(GetImportName(nameless.get()), "");
  // Not an object library object, so there is nothing to ask and the name is empty, as for null.
  Owned<TObject> plain(new TObject);
  EXPECT_EQ(GetImportName(plain.get()), "");
  EXPECT_EQ(GetImportName(nullptr), "");
}

}  // namespace
