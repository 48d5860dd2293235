// The AR template: the lines of cells, bands and reports, the integer
// reading of its numbers, the comma text of values, a golden five-band
// report and damaged copies of it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "kalo_test_paths.h"
#include "tests/support/damaged_copies.h"
#include "uiframework/reports/banded/ar_rep.h"
#include "uiframework/reports/banded/ar_template_format.h"

namespace {

using namespace ar_template;

// The braced form passes its lines on to the vector form, so inline lists and the line lists held
// in case tables fill the base list through the same Add loop, one entry for each line and in the
// given order.
struct Lines : TStringList {
  Lines(std::initializer_list<const char*> lines) : Lines(std::vector<const char*>(lines)) {}
  explicit Lines(const std::vector<const char*>& lines) {
    for (const char* line : lines) Add(line);
  }
};

// The match is against a whole entry, so the leading blanks in the callers' strings are part of
// what is checked: a key written at another indent counts as missing.
bool HasLine(TStrings& lines, const std::string& line) { return lines.IndexOf(line) >= 0; }

// Each case gives the text, the number expected and the index of the first character left unread.
// Leading blanks count towards that index: "  -5" stops at 4, after two blanks, the sign and one
// digit. In "2,255" the comma ends the reading at 1, which lets a width be read before its colour.
// "$FFFFFFFF" fills all 32 bits and so reads as -1.
TEST(ARTemplate, NumbersFollowTheIntegerReading) {
  struct Case {
    const char* text;
    int32_t want;
    size_t stop;
  } cases[] = {
      {"12", 12, 2},
      {"  -5", -5, 4},
      {"-5x", 5, 2},  // cut early: the minus sign is dropped
      {"2,255", 2, 1},
      {"$1F", 31, 3},
      {"0x10", 16, 4},
      {"X10", 16, 3},
      {"$FFFFFFFF", -1, 9},
      {"", 0, 0},
      {"abc", 0, 0},
      {"+7", 7, 2},
      {"2147483647", INT32_MAX, 10},
      {"-2147483648", INT32_MIN, 11},
      {"99999999999", 999999999, 9},  // stops before leaving the range
  };
  for (const Case& c : cases) {
    // No case expects 99, so a reading that left the stop index unset would fail, also for the
    // texts where 0 is expected.
    size_t stop = 99;
    EXPECT_EQ(ReadNumber(c.text, &stop), c.want) << c.text;
    EXPECT_EQ(stop, c.stop) << c.text;
  }
}

// Reading back is not the exact inverse of writing: every item read ends with a line break, so
// "a\r\nb" is written as a,b and returns as "a\r\nb\r\n". A lone line feed also separates items, a
// quote inside a quoted item is doubled, and a value of one empty line becomes a pair of quotes to
// tell it from no items at all.
TEST(ARTemplate, CommaTextOfValues) {
  struct Case {
    const char* value;
    const char* comma;
    const char* readBack;
  } cases[] = {
      {"a\r\nb", "a,b", "a\r\nb\r\n"},
      {"a b\nc\"d", "\"a b\",\"c\"\"d\"", "a b\r\nc\"d\r\n"},
      {"x,y\r\n\r\nz", "\"x,y\",,z", "x,y\r\n\r\nz\r\n"},
      {"\r\n", "\"\"", "\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinesToCommaText(c.value), c.comma) << c.value;
    EXPECT_EQ(CommaTextToValue(c.comma), c.readBack) << c.comma;
  }
  // Blanks outside quotes split; a trailing comma adds an empty item; an
  // unclosed quote takes the rest.
  EXPECT_EQ(CommaTextToValue(" a b ,c,"), "a\r\nb\r\nc\r\n\r\n");
  EXPECT_EQ(CommaTextToValue("\"open"), "open\r\n");
}

TEST(ARTemplate, CellFramesAreWrittenBySideAndReadBack) {
  TARCell cell;
  // Two sides are switched off, one gets its own width and colour, and the top is left as a new
  // cell has it. The text therefore has to deal with absent, changed and untouched sides at once.
  cell.SetFrameWidths(frRight, 0);
  cell.SetFrameWidths(frBottom, 0);
  cell.SetFrameWidths(frLeft, 2);
  cell.SetFrameColors(frLeft, 255);
  TARTemplate* lines = cell.GetARTemplate();
  EXPECT_TRUE(HasLine(*lines, "    FRAMELEFT=2,255"));
  EXPECT_TRUE(HasLine(*lines, "    FRAMETOP=1,0"));
  // A side of zero width gets no line. That loses nothing, because reading a block first clears
  // all sides and an unnamed side then stays at 0.
  EXPECT_FALSE(HasLine(*lines, "    FRAMERIGHT=0,0"));
  const int color = lines->IndexOf("    FRAMECOLOR=536870911");
  // A missing colour line gives index -1 and fails here, before the index is used to fetch the
  // line after it. The check also fixes the order: side lines first, then the common colour and
  // directly after it the common width.
  ASSERT_GT(color, lines->IndexOf("    FRAMETOP=1,0"));
  EXPECT_EQ(lines->Get(color + 1), "    FRAMEWIDTH=1");

  // The receiving cell is new and so starts with its own frame lines. The comparison of all four
  // sides holds only if reading removes the ones that the text does not mention.
  TARCell back;
  back.SetARTemplate(lines);
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(back.GetFrameWidths(TFrameStyles(side)), cell.GetFrameWidths(TFrameStyles(side)));
    EXPECT_EQ(back.GetFrameColors(TFrameStyles(side)), cell.GetFrameColors(TFrameStyles(side)));
  }
}

// Each case holds the lines of one cell block and a check of the cell read from them. The loop
// below gives the cell an italic style and an angle of 45 first, so a check for a default value
// proves the reset and not just an untouched cell.
TEST(ARTemplate, CellLinesParse) {
  struct Case {
    const char* name;
    std::vector<const char*> lines;
    std::function<void(TARCell&)> check;
  };
  Case cases[] = {
      {"a side without a colour",
       {"  CELL", "FRAMETOP=3"},
       [](TARCell& c) {
         EXPECT_EQ(c.GetFrameWidths(frTop), 3);
         // Without a comma part the colour is -1, which differs from 0, a colour that can be
         // written.
         EXPECT_EQ(c.GetFrameColors(frTop), -1);
         EXPECT_EQ(c.GetFrameWidths(frLeft), 0);
       }},
      {"a side line without a number",
       {"CELL", "  FRAMELEFT"},
       [](TARCell& c) { EXPECT_EQ(c.GetFrameWidths(frLeft), 1); }},
      {"lower-case keys change only the reset",
       {"CELL", "value=x", "bold", "framecolor=255", "width=5"},
       [](TARCell& c) {
         // The CELL line is recognised and resets the cell, but the lower-case keys after it are
         // skipped. What is left are the defaults: the value "Cell", no font style and a width of
         // 100.
         EXPECT_EQ(c.Value(), "Cell");
         EXPECT_EQ(c.FontStyle(), 0);
         EXPECT_EQ(c.Width(), 100);
         EXPECT_EQ(c.FrameStyle(), 0);  // the reset took the lines away
       }},
      {"a two-line value",
       {"CELL", "COMMAVALUE=a,b"},
       [](TARCell& c) { EXPECT_EQ(c.Value(), "a\r\nb\r\n"); }},
      {"the common frame when no side came",
       {"CELL", "FRAMECOLOR=255", "FRAMEWIDTH=4"},
       [](TARCell& c) {
         EXPECT_EQ(c.FrameColor(), 255);
         // The common colour is stored, yet the common lines switch no side on. Only the FRAMELEFT
         // kind of line does that.
         EXPECT_EQ(c.FrameStyle(), 0);
       }},
      {"flags by their low byte",
       {"CELL", "WORDWRAP=256", "TILE=3", "HALIGN=257"},
       [](TARCell& c) {
         // 256 is 0x100, whose low byte is 0, so the flag is off. 3 has a low byte other than 0,
         // so it is on. 257 is 0x101, whose low byte 1 selects ahRight.
         EXPECT_FALSE(c.WordWrap());
         EXPECT_TRUE(c.Tile());
         EXPECT_EQ(c.HAlign(), ahRight);
       }},
      {"ENDCELL ends the parse",
       {"CELL", "ENDCELL", "VALUE=late"},
       [](TARCell& c) { EXPECT_EQ(c.Value(), "Cell"); }},
      {"a picture without its type does nothing",
       {"CELL", "PICTURE=424D"},
       [](TARCell& c) { EXPECT_EQ(c.Picture(), nullptr); }},
      {"an embedded picture",
       {"CELL", "PICTURETYPE=BITMAP", "PICTURE=424d00"},
       [](TARCell& c) {
         ASSERT_NE(c.Picture(), nullptr);
         // The length is given because the data ends in a zero byte, which a plain literal would
         // drop from the comparison. The hexadecimal digits may be lower case.
         EXPECT_EQ(c.Picture()->Data(), std::string("BM\0", 3));
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TARCell cell;
    cell.SetFontStyle(kARItalic);
    cell.SetTextAngle(45);
    Lines lines(c.lines);
    cell.SetARTemplate(&lines);
    // No case names an angle, so this must hold after each of them, including those whose other
    // lines are all ignored.
    EXPECT_EQ(cell.TextAngle(), 0);
    c.check(cell);
  }
}

// The first line decides whether a block is read at all. When it is not the keyword in capitals,
// even the reset is left out: the angle stays 45 here, while a block starting with CELL would have
// set it to 0.
TEST(ARTemplate, ABlockWithoutItsKeywordChangesNothing) {
  TARCell cell;
  cell.SetTextAngle(45);
  Lines lower({"cell", "VALUE=x"});
  cell.SetARTemplate(&lower);
  EXPECT_EQ(cell.TextAngle(), 45);
  EXPECT_EQ(cell.Value(), "Cell");

  TARBand band;
  Lines notBand({"band", "NAME=x"});
  band.SetARTemplate(&notBand);
  // Four cells and the name "Band" are what a new band starts with, so these values show that
  // nothing was cleared or read.
  EXPECT_EQ(band.CellCount(), 4);
  EXPECT_EQ(band.Name(), "Band");
}

// Within a band the keywords of a cell block may be in lower case too, although a cell that is
// handed such a block directly ignores it, as the test above shows.
TEST(ARTemplate, BandAndReportKeysInAnyCase) {
  TARBand band;
  Lines lines({"BAND", "  name=Итог", "  height=33", "  cell", "    VALUE=v", "  endcell", "  CELL",
               "    VALUE=cut"});
  band.SetARTemplate(&lines);
  EXPECT_EQ(band.Name(), "Итог");
  EXPECT_EQ(band.Height(), 33);
  ASSERT_EQ(band.CellCount(), 1);  // the block without ENDCELL makes no cell
  EXPECT_EQ(band.GetCell(0)->Value(), "v");

  TARRep rep;
  Lines text({"orientation=landscape", "leftmargin=7", "papersize=9", "bold", "italic", "band",
              "name=b", "endband", "BAND"});
  rep.SetARTemplate(&text);
  EXPECT_EQ(rep.Orientation, 1);
  EXPECT_EQ(rep.LeftMargin, 7);
  EXPECT_EQ(rep.Font().Style, kARBold | kARItalic);
  ASSERT_EQ(rep.BandCount(), 1);  // the last block has no ENDBAND
  EXPECT_EQ(rep.GetBand(0)->Name(), "b");
  // A band read from text has just the cells of its block. An empty block gives none, not the four
  // of a new band.
  EXPECT_EQ(rep.GetBand(0)->CellCount(), 0);
}

// Between the two list keywords each line is a name with an optional number: blanks around the
// name are cut, the name is put in capitals, and a missing number counts as 0. After ENDOBJECTLIST
// the lines are report keys again, which FONTSIZE proves.
TEST(ARTemplate, UserObjects) {
  TARRep rep;
  Lines text({"OBJECTLIST", "abc=7", "  plain", "ENDOBJECTLIST", "FONTSIZE=12"});
  rep.SetARTemplate(&text);
  ASSERT_EQ(rep.UserVarList()->Count(), 2);
  EXPECT_EQ(rep.UserVarList()->Get(0), "ABC");
  EXPECT_EQ(rep.UserVarNumber(0), 7);
  EXPECT_EQ(rep.UserVarList()->Get(1), "PLAIN");
  EXPECT_EQ(rep.UserVarNumber(1), 0);
  EXPECT_EQ(rep.Font().Size, 12);
}

// The text has no nesting of bands, so an expanded parent with two children is written as three
// blocks in a row. Reading them gives three bands that belong to the report itself, and the link
// between parent and child is gone.
TEST(ARTemplate, ExpandedChildrenComeBackAsTopLevelBands) {
  TARRep rep;
  rep.DeleteAll();
  TARBand* parent = rep.NewBand();
  parent->Add(MakeOwned<TARBand>().release());
  parent->Add(MakeOwned<TARBand>().release());
  parent->Expand();
  TARRep back;
  back.SetARTemplate(rep.GetARTemplate());
  ASSERT_EQ(back.BandCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.GetBand(i)->Owner(), &back);
    EXPECT_FALSE(back.GetBand(i)->Expandable());
  }
}

// Editing the lines the getter returned parses them at once.
TEST(ARTemplate, ChangingTheReturnedLinesParsesThem) {
  TARCell cell;
  TARTemplate* lines = cell.GetARTemplate();
  // The returned list stays tied to its cell, so replacing one line is enough and no call of
  // SetARTemplate follows. Code that only wants to try out changes has to work on a list of its
  // own.
  lines->Put(lines->IndexOf("    VALUE=Cell"), "    VALUE=edited");
  EXPECT_EQ(cell.Value(), "edited");
}

// The report of the golden text: five bands with frames, styles, system
// colours, a comma value, rich text, a shared cell with an embedded picture
// and a picture file name that names no file.
void BuildFiveBands(TARRep& rep) {
  // The golden text depends on every value set below and on the defaults of a new report, band and
  // cell. A change to either needs a new golden file.
  rep.DeleteAll();
  for (int i = 0; i < 5; ++i) rep.NewBand();
  rep.Orientation = 1;
  // Margins may hold fractions but are written as whole numbers: 10.4 becomes 10, and 20.5 on the
  // next line becomes 20, not 21.
  rep.LeftMargin = 10.4L;
  rep.TopMargin = 20.5L;  // half to even
  rep.RightMargin = 15;
  rep.MutableFont().Charset = 204;
  rep.MutableFont().Style = kARBold | kARItalic;
  rep.AddUserVar("ABC", 7);
  rep.AddUserVar("SUM", -1);

  TARBand* head = rep.GetBand(0);
  head->SetName("Заголовок");
  head->SetHeight(30);
  head->DeleteCells();
  TARCell* total = head->NewCell();
  total->SetValue("Итого");
  total->SetFontStyle(kARBold | kARUnderline);
  total->SetFrameWidths(frLeft, 2);
  total->SetFrameColors(frLeft, 255);
  total->SetFrameWidths(frRight, 0);
  total->SetFrameWidths(frBottom, 0);
  total->SetColor(static_cast<TARColor>(0x80000005));  // the window colour of the scheme
  total->SetHAlign(ahLeft);
  total->SetWidth(200);

  TARBand* second = rep.GetBand(1);
  while (second->CellCount() > 2) second->DeleteCell(2);
  // The blank forces quotes and the line break makes a second item, so this value has to be
  // written as comma text and not as a plain value.
  second->GetCell(0)->SetValue("a b\r\nc");
  TARCell* rich = second->GetCell(1);
  rich->SetIsRTF(true);
  rich->SetValue("{\\rtf1 x}");
  rich->SetTextAngle(90);
  rich->SetVAlign(avCenter);
  rich->SetWordWrap(false);
  rich->SetUserVar("FIELD");

  TARBand* third = rep.GetBand(2);
  while (third->CellCount() > 1) third->DeleteCell(1);
  TARCell* shared = third->GetCell(0);
  shared->SetShared(true);
  shared->SetValue("");
  shared->SetLinkPictureToFile(false);
  shared->SetAutoSize(true);
  TARPicture picture;
  picture.LoadFromBytes("BM\x01\xFF");
  shared->SetPicture(&picture);

  TARBand* fourth = rep.GetBand(3);
  fourth->SetHeight(40);
  while (fourth->CellCount() > 1) fourth->DeleteCell(1);
  TARCell* dated = fourth->GetCell(0);
  dated->SetValue("Дата");
  dated->SetFontName("Times New Roman");
  dated->SetFontSize(12);
  dated->SetFontColor(0xFF0000);
  dated->SetFontStyle(kARStrikeOut);
  dated->SetFrameColor(0x00FF00);
  dated->SetFrameWidth(3);
  dated->SetWidth(50);
  dated->SetPictureFileName("нет.bmp");
}

// The file is read in binary mode to keep its line breaks byte for byte. A file that cannot be
// opened gives an empty text, so both callers check for that first: with no text there would be no
// damaged copies, and their test would pass without testing anything.
std::string Golden() {
  std::ifstream in(std::string(KALO_FIXTURES_DIR) + "/ar_template_five_bands.txt",
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ARTemplate, FiveBandsEqualTheGoldenTextAndReadBack) {
  TARRep rep;
  BuildFiveBands(rep);
  const std::string golden = Golden();
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(rep.GetARTemplate()->Text(), golden);

  TARRep back;
  TStringList lines;
  lines.SetText(golden);
  back.SetARTemplate(&lines);
  ASSERT_EQ(back.BandCount(), 5);
  EXPECT_EQ(back.GetARTemplate()->Text(), golden);
  // The value gained a closing line break on the way, yet the second writing still equals the
  // golden text, because the comma text is the same with and without that break.
  EXPECT_EQ(back.GetCell(1, 0)->Value(), "a b\r\nc\r\n");
  EXPECT_EQ(back.GetCell(2, 0)->Picture()->Data(), "BM\x01\xFF");
  EXPECT_EQ(back.GetCell(0, 0)->Color(), static_cast<TARColor>(0x80000005));
}

TEST(ARTemplate, DamagedCopiesReadWithoutACrash) {
  const std::string golden = Golden();
  ASSERT_FALSE(golden.empty());
  auto readWrite = [](const std::string& text) {
    TStringList lines;
    lines.SetText(text);
    TARRep rep;
    rep.SetARTemplate(&lines);
    return rep.GetARTemplate()->Text();
  };
  size_t copies = 0;
  // Each copy goes through three rounds of reading and writing, and the number of copies grows
  // with the length of the text. The run time therefore grows with the square of the golden file's
  // size.
  ForEachDamagedCopy(golden, {0x01}, [&](const std::string& text) {
    // What a damaged text leaves settles after one more round (a picture
    // whose lines were damaged may be lost once, never again).
    const std::string once = readWrite(readWrite(text));
    EXPECT_EQ(readWrite(once), once);
    ++copies;
  });
  // Two copies are expected for each byte of the golden text, so a run that skipped some of them
  // would be noticed.
  EXPECT_EQ(copies, golden.size() * 2);
}

}  // namespace
