#include "lib/textout/text_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Lines {
  void Add(const std::string& s) { got.push_back(s); }
  std::vector<std::string> got;
};

tParagraph* Column(int width) {
  auto* p = new tParagraph();
  p->Width = static_cast<uint8_t>(width);
  p->FirstLineMode = flm_TrimLead;
  return p;
}

TEST(TextTableTest, AssignFormBuildsColumnsFromATemplate) {
  tTextTable table;
  table.AssignForm("  | Name   |Qty| tail ");
  ASSERT_EQ(2, table.ColumnCount());
  EXPECT_EQ(8, table.Contents(0)->GetWidth());
  EXPECT_TRUE(table.Contents(0)->DelimitSpace());
  EXPECT_EQ(6, table.GetColumn(0)->Width);
  EXPECT_TRUE(table.GetColumn(0)->OptimizeSpaces);
  EXPECT_EQ(flm_TrimLead, table.GetColumn(0)->FirstLineMode);
  EXPECT_EQ(3, table.Contents(1)->GetWidth());
  EXPECT_FALSE(table.Contents(1)->DelimitSpace());
  EXPECT_EQ(nullptr, table.GetColumn(2));
  EXPECT_EQ(nullptr, table.GetColumn(-1));
}

TEST(TextTableTest, FramesAndRows) {
  tTextTable table;
  Lines lines;
  table.OnWriteLine = tParagraphWrite::Bind<&Lines::Add>(&lines);
  table.Assign({Column(3), Column(2)});
  table.WriteDelimitLine(dl_Top);
  table.GetColumn(0)->WriteStr("abc");
  table.GetColumn(1)->WriteStr("de");
  table.WriteItem();
  table.WriteDelimitLine(dl_Medium);
  table.GetColumn(0)->WriteStr("abcdef ghi");
  table.GetColumn(1)->WriteStr("x");
  table.WriteItem();
  table.WriteDelimitLine(dl_Bottom);
  EXPECT_EQ((std::vector<std::string>{"+---+--+", "|abc|de|", "+---+--+", "|abc|x |", "|def|  |",
                                      "|ghi|  |", "+---+--+"}),
            lines.got);
}

TEST(TextTableTest, DelimitSpaceKeepsTextOffTheBars) {
  tTextTable table;
  Lines lines;
  table.OnWriteLine = tParagraphWrite::Bind<&Lines::Add>(&lines);
  table.AssignForm("| Name |N|");
  table.GetColumn(0)->WriteStr("Иванов Пётр");
  table.GetColumn(1)->WriteStr("7");
  table.WriteItem();
  EXPECT_EQ((std::vector<std::string>{"| Иван |7|", "| ов   | |", "| Пётр | |"}), lines.got);
  table.Contents(0)->SetDelimitSpace(false);
  EXPECT_EQ(6, table.Contents(0)->GetWidth());
  table.Contents(0)->SetWidth(4);
  EXPECT_EQ(4, table.GetColumn(0)->Width);
}

TEST(TextTableTest, OwnFrameSetsAndAnEmptyTable) {
  tTextTable table;
  std::string s;
  EXPECT_FALSE(table.GetItemLine(s));
  EXPECT_EQ("|", s);
  table.GetDelimitLine(dl_Top, nullptr, s);
  EXPECT_EQ("++", s);
  table.Assign({Column(2), Column(1), Column(3)});
  const std::string set = "=!ABCDXLRTU";
  struct Case {
    tDelimitLineMode mode;
    std::string line;
  } cases[] = {{dl_Top, "A==T=T===B"}, {dl_Bottom, "C==U=U===D"}, {dl_Medium, "L==X=X===R"}};
  for (const Case& c : cases) {
    table.GetDelimitLine(c.mode, &set, s);
    EXPECT_EQ(c.line, s);
  }
  table.Delimits = "#";  // a short set draws blanks for what it lacks
  table.GetDelimitLine(dl_Top, nullptr, s);
  EXPECT_EQ(" ## # ### ", s);
}

TEST(TextTableTest, SetColumnReplacesTheParagraph) {
  tTextTable table;
  table.Assign({Column(2)});
  table.SetColumn(0, Column(5));
  EXPECT_EQ(5, table.GetColumn(0)->Width);
  tParagraph* stray = Column(1);
  table.SetColumn(3, stray);  // out of range: still the caller's
  FreeObject(stray);
}

}  // namespace
