/*
 * Feeds marked-up text to TPrintParser and checks where the output lands, what is left over when a
 * page ends, and which errors are raised. Most tests draw on a recording renderer that stores text
 * runs and pictures in device dots, so the expected numbers follow from 300 dots per inch. The
 * parser keeps its head position, margins and styles between calls, and the renderer keeps adding
 * to its lists, so the steps of a test depend on those before them. The last tests export to RTF
 * and run cut, extreme and damaged reports.
 */
#include "lib/markup/print_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "lib/checksum/base64.h"
#include "lib/rtf/rtf_render.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/lib/render/print_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// A renderer that records what it is asked to draw: 300 dots per inch on a
// page of 8.5 x 11 inches (turned with the orientation).
class tRecordingRender : public tARender {
 public:
  // One TextOut call: the position in dots, with the font's styles and color as they stood at that
  // moment.
  struct Run {
    int32_t x, y;
    std::string text;
    TPFontStyles styles;
    TColor color;
  };
  // One StretchDraw call: the target box in dots, the graphic's own width and height, and the
  // angle.
  struct Picture {
    TRect rect;
    int32_t w, h, angle;
  };
  std::vector<Run> runs;
  std::vector<Picture> pictures;
  TPrinterOrientation orientation = poPortrait;

  TPrinterOrientation GetOrientation() override { return orientation; }
  void SetOrientation(TPrinterOrientation Value) override { orientation = Value; }
  void GetResolution(int32_t& X, int32_t& Y) override {
    X = Y = static_cast<int32_t>(std::nearbyint(300 * Scale));
  }
  void GetPixSize(int32_t& Width, int32_t& Height) override {
    // 8.5 inches at 300 dots are 2550, and 11 inches are 3300; landscape swaps the two.
    Width = orientation == poPortrait ? 2550 : 3300;
    Height = orientation == poPortrait ? 3300 : 2550;
  }
  void GetSize(int32_t& Width, int32_t& Height) override {
    int32_t w, h;
    GetPixSize(w, h);
    // Millimetres, cut to whole numbers: 2550 dots are 215.9 mm and give 215; 3300 give 279.
    Width = static_cast<int32_t>(w / 300.0 * 25.4);
    Height = static_cast<int32_t>(h / 300.0 * 25.4);
  }
  tLogFont GetFont() override { return font_; }
  void SetFont(const tLogFont& Font) override { font_ = Font; }
  void StretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t Angle) override {
    pictures.push_back({Rect, Graphic.Width(), Graphic.Height(), Angle});
  }
  void TextOut(int32_t X, int32_t Y, const std::string& Text, double) override {
    // The styles and color are copied now, because later commands change the font that FontInfo()
    // describes.
    runs.push_back({X, Y, Text, FontInfo()->Styles, FontInfo()->Color});
  }
  bool IsValidFontName() override { return true; }
  void TextMetrics(tTextMetric& Metric) override { Metric = tTextMetric{}; }

 private:
  tLogFont font_;
};

// The parser takes over the renderer it is given, so nothing here deletes it. The render pointer
// is good only until SetRender puts another renderer in its place.
class PrintParserTest : public PrintTest {
 protected:
  PrintParserTest() : render(new tRecordingRender), parser(render) {}

  // The bar after each run makes the borders between runs part of the comparison.
  std::string Texts() {
    std::string all;
    for (const auto& r : render->runs) all += r.text + "|";
    return all;
  }
  // Prints Text whole; fails when a page ended.
  void PrintAll(std::string text) {
    // Print cuts the printed part off its argument and returns false when a page ended. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(parser.Print(text));
    EXPECT_EQ("", text);
  }

  tRecordingRender* render;
  // Declared after render, because the constructor passes render to it.
  TPrintParser parser;
};

TEST_F(PrintParserTest, StartsOneLineDownWithPicaOnTheWholePage) {
  // One line at 6 lines per inch: 300 / 6 = 50 dots.
  EXPECT_EQ(50, parser.Y);
  EXPECT_EQ(0, parser.X);
  EXPECT_EQ(2550, parser.PageWidth);
  EXPECT_EQ(3300, parser.PageHeight);
  EXPECT_EQ(1.0, parser.HScale);
  EXPECT_EQ(2550, render->Paragraph().Right);
}

TEST_F(PrintParserTest, DoubleWidthAdvancesTwice) {
  PrintAll("AB#DWD#CD");
  ASSERT_EQ(2u, render->runs.size());
  EXPECT_EQ(0, render->runs[0].x);
  EXPECT_EQ(50, render->runs[0].y);
  EXPECT_EQ(0, render->runs[0].styles);
  // Pica has 10 characters per inch, 30 dots each, so AB ends at 60. C and D take 60 each at
  // double width, which brings the head to 180.
  EXPECT_EQ(60, render->runs[1].x);
  EXPECT_EQ(StyleBit(styDblWidth), render->runs[1].styles);
  EXPECT_DOUBLE_EQ(180, parser.X);
  // Lower case works the same; pseudo-graphics are a run of their own.
  PrintAll(
      "#cdw#a\xC4\xC4"
      "b");
  // The literal is split before b because a hex escape takes in every hex digit after it, and b is
  // one.
  EXPECT_EQ("AB|CD|a|\xC4\xC4|b|", Texts());
  EXPECT_EQ(0, render->runs[2].styles);
}

TEST_F(PrintParserTest, CommandErrors) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"#XYZ#", "Неизвестная команда форматирования - XYZ.\r\nОбратитесь к администратору"},
      {"#DPI#", "Неизвестная команда форматирования - DPI.\r\nОбратитесь к администратору"},
      {"#D", "Неизвестная команда форматирования - D.\r\nОбратитесь к администратору"},
      {"#LND#2#", "Неверный параметр команды #LND#"},
      {"#RCP#", "Пропущена команда #SCP#."},
      {"#CLR#Bogus#", "Ошибка в параметрах команды #CLR#. Некорректный цвет шрифта: \"Bogus\"."},
      {"#ORN#45.5#", "Ошибка в параметрах команды #ORN#. Некорректный угол поворота: \"45.5\"."},
      {"#BIN#QUJD#", "Пропущена команда #CNT#."},
      {"#END#", "Пропущена команда #CNT#."},
      {"#CNT#A##END##BIN#QUJD#", "Пропущена команда #CNT#."},
      {"#IMG#10,10,%EMBEDED%\\nope#", "Ресурс с идентификатором \"nope\" не найден."},
      {"#CNT#pic##IMG#10,10,%EMBEDED%\\pic#", "Для ресурса \"pic\" пропущена команда #END#."},
  };
  for (const Case& c : cases) {
    // Each case gets a new parser, so a resource opened or half filled by one case can't change
    // the error of the next.
    TPrintParser fresh(new tRecordingRender);
    std::string text = c.text;
    try {
      fresh.Print(text);
      // Print came back without an exception. This records a failure without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << c.text << ": no error";
    } catch (const EPrintParserException& e) {
      EXPECT_EQ(c.message, e.Message()) << c.text;
    }
  }
  // 45 degrees is refused for a picture, while the picture test below draws one at 180.
  std::string angle = "#IMG#10,10,45,a.png#";
  EXPECT_THROW(parser.Print(angle), EError);
}

TEST_F(PrintParserTest, FontAndPlacementCommands) {
  // Every style is switched on before a and off again before b, so a style that fails to clear
  // shows in the second run.
  PrintAll("#ELT##CND##DBL##ITL##UDL##EMP##SPS#a#CSS##CIT##CUD##CEM##CDB##CCN##PIC#b");
  ASSERT_EQ(2u, render->runs.size());
  EXPECT_EQ(StyleBit(styElite) | StyleBit(styCondensed) | StyleBit(styBold) | StyleBit(styItalic) |
                StyleBit(styUnderLine) | StyleBit(styEmph) | StyleBit(styUpLine),
            render->runs[0].styles);
  EXPECT_EQ(0, render->runs[1].styles);
  EXPECT_EQ(15, render->runs[1].x);  // one character at 20 per inch

  // Margins count characters of 30 dots: 10 gives 300 and 70 gives 2100. The \r takes the head to
  // the new left margin. CFF and LFF move it by millimetres: 25.4 is 300 dots, so x lands at 600,
  // and 2,54 (a comma works as the decimal point) is 30 dots, so y drops from 50 to 80.
  PrintAll("#LFT#10##RHT#70#\r#CFF#25.4#x#LFF#2,54#y");
  EXPECT_EQ(300, render->Paragraph().Left);
  EXPECT_EQ(2100, render->Paragraph().Right);
  EXPECT_EQ(600, render->runs[2].x);
  EXPECT_EQ(80, render->runs[3].y);

  // SCP saves the head after y, at 660 and 80. The line ends move it away, RCP brings it back for
  // z, and ZCP sends w to the left margin at 50.
  PrintAll("#SCP#\r\n#D08#\n#RCP#z#ZCP#w#TOP#10#");
  EXPECT_EQ(660, render->runs[4].x);
  EXPECT_EQ(80, render->runs[4].y);
  EXPECT_EQ(300, render->runs[5].x);
  EXPECT_EQ(50, render->runs[5].y);
  // 10 mm at 300 dots per inch: 10 * 300 / 25.4 = 118.11.
  EXPECT_NEAR(118.11, render->Field().Top, 0.01);
  EXPECT_DOUBLE_EQ(300 / 8.0, render->GetInterLine(unPoint));

  // A color may be a name, a number or empty, and empty brings back clWindowText. Run indices
  // count from the start of the test, so r is run 6 and v is run 10.
  PrintAll("#CLR#Red#r#CLR#255#s#CLR##t#FNT#DejaVu Serif,12#u#FNT#Mono#v#INT#1#w#ORN#900#");
  EXPECT_EQ(clRed, render->runs[6].color);
  EXPECT_EQ(255, render->runs[7].color);
  EXPECT_EQ(clWindowText, render->runs[8].color);
  EXPECT_TRUE(render->runs[9].styles & StyleBit(styScalable));
  EXPECT_FALSE(render->runs[10].styles & StyleBit(styScalable));
  EXPECT_EQ("Mono", parser.Font().FontName);
  EXPECT_NEAR(300 / 25.4, parser.Font().CharSpacing, 1e-9);
  EXPECT_EQ(900, parser.Font().Orientation);
}

TEST_F(PrintParserTest, WrappedLinesGoOnAtTheLeftMargin) {
  parser.WrapLines = true;
  // The margins lie at 30 and 150 dots, which leaves room for four characters a line.
  PrintAll("#LFT#1##RHT#5#abcdefghij");
  EXPECT_EQ("abcd|efgh|ij|", Texts());
  EXPECT_EQ(30, render->runs[1].x);
  EXPECT_EQ(100, render->runs[1].y);
  // At the last line of the page the rest waits for the next page.
  std::string text = "\r#LFF#260#klmnopqrst";
  EXPECT_FALSE(parser.Print(text));
  EXPECT_EQ("st", text);
  EXPECT_EQ("abcd|efgh|ij|klmn|opqr|", Texts());
}

TEST_F(PrintParserTest, PositionsBeyondAnyPageAreHeldInRange) {
  PrintAll("#LFT#1e300#x\r#LFT#-1e300#y");
  ASSERT_EQ(2u, render->runs.size());
  // Positions stop at a billion either way, which fits int32_t; 1e300 itself can't be converted to
  // one.
  EXPECT_EQ(1000000000, render->runs[0].x);
  EXPECT_EQ(-1000000000, render->runs[1].x);
}

TEST_F(PrintParserTest, SpcPrintsAHashAndEscapedDataStaysText) {
  PrintAll("#SPC#");
  EXPECT_EQ("#|", Texts());
  // Unescaped, the #FFD# in this data would end the page instead of printing.
  std::string data = EscapePrintMarkup("Кв. #5 #FFD#");
  PrintAll("\r" + data + "!");
  std::string printed;
  // Starts at 1 to skip the hash printed first. Joining the runs leaves open how the parser splits
  // escaped text.
  for (size_t i = 1; i < render->runs.size(); ++i) printed += render->runs[i].text;
  EXPECT_EQ("Кв. #5 #FFD#!", printed);
}

TEST_F(PrintParserTest, ALineFeedAfterEndDoesNotAdvance) {
  std::string bytes;
  Base64Encode("abc", bytes);
  // The line feeds inside the resource and the one after #END# don't move the head, so A stays on
  // the first line and B is one line of 50 below.
  PrintAll("#CNT#x#\n#BIN#" + bytes + "#\n#END#\nA\nB");
  ASSERT_EQ(2u, render->runs.size());
  EXPECT_EQ(50, render->runs[0].y);
  EXPECT_EQ(100, render->runs[1].y);
  // Resource names ignore case, so X is a duplicate of the x defined above.
  std::string again = "#CNT#X#";
  EXPECT_THROW(parser.Print(again), EListError);
}

TEST_F(PrintParserTest, LandscapeTurnsTheRendererAndResetsTheHead) {
  // The text and line feed move the head first, so the later checks show that turning the page
  // sends it back to 0 and 50. #LND#0# on a portrait page changes nothing.
  PrintAll("abc\n#LND#0#");
  EXPECT_EQ(poPortrait, render->orientation);
  PrintAll("#LND#1#x");
  EXPECT_EQ(poLandscape, render->orientation);
  EXPECT_EQ(3300, parser.PageWidth);
  EXPECT_EQ(2550, parser.PageHeight);
  EXPECT_EQ(0, render->runs.back().x);
  EXPECT_EQ(50, render->runs.back().y);
}

TEST_F(PrintParserTest, APageOverflowReturnsTheRest) {
  std::string text;
  for (int i = 1; i <= 70; ++i) text += "line" + std::to_string(i) + "\r\n";
  EXPECT_FALSE(parser.Print(text));
  // 50 dots a line on 3300: lines at 50 .. 3300, the 66th line feed leaves.
  EXPECT_EQ(66u, render->runs.size());
  EXPECT_EQ("line66", render->runs.back().text);
  EXPECT_EQ(0u, text.find("line67\r\n"));
  // Calling Print again with the rest starts the next page, so line67 is back at 50.
  EXPECT_TRUE(parser.Print(text));
  EXPECT_EQ("line67", render->runs[66].text);
  EXPECT_EQ(50, render->runs[66].y);
  EXPECT_EQ("", text);

  // A form feed, as a character or as #FFD#, is used up when it ends the page; only the text
  // behind it stays.
  std::string ff = "a\fb";
  EXPECT_FALSE(parser.Print(ff));
  EXPECT_EQ("b", ff);
  std::string ffd = "a#FFD#b";
  EXPECT_FALSE(parser.Print(ffd));
  EXPECT_EQ("b", ffd);
}

// A stream handed over line by line: the page after a form feed is begun
// only when more than line ends follow, so the feed closing a stream makes
// no empty page, while two feeds in a row still make a blank one.
TEST_F(PrintParserTest, APageIsBegunOnlyForWhatFollowsItsFormFeed) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int pages;
    std::string printed;
  };
  // pages counts the calls asking for a new page, not the first page. With two feeds in a row it
  // is 2: one for the blank page and one for the page that holds b.
  for (const Case& c : std::vector<Case>{
           {"a closing feed", {"a\r\n", "#FFD#\r\n", "\r\n"}, 0, "a|"},
           {"text after the feed", {"a#FFD#\r\n", "\r\n", "b\r\n"}, 1, "a|b|"},
           {"a blank page asked for", {"a#FFD##FFD#b\r\n"}, 2, "a|b|"},
       }) {
    tRecordingRender* r = new tRecordingRender;
    TPrintParser p(r);
    int pages = 0;
    for (const std::string& line : c.lines)
      EXPECT_TRUE(p.PrintPages(line, [&] { return ++pages > 0; })) << c.name;
    EXPECT_EQ(pages, c.pages) << c.name;
    std::string all;
    for (const auto& run : r->runs) all += run.text + "|";
    EXPECT_EQ(all, c.printed) << c.name;
  }
  // A refused page stops the stream.
  EXPECT_FALSE(parser.PrintPages("a#FFD#b", [] { return false; }));
  // The callback refused the page, so b was never drawn.
  EXPECT_EQ("a|", Texts());
}

// A preview's next page is drawn on a renderer of its own: its lines keep
// the spacing, top margin and column the markup set before.
TEST_F(PrintParserTest, ANewRendererGoesOnWithTheLayout) {
  std::string text = "#D08##LFT2##TOP10#a\r\nb#FFD#c\r\nd\r\n";
  EXPECT_FALSE(parser.Print(text));
  // Copied as a number, because SetRender ends the renderer that holds the run.
  const int32_t left = render->runs.at(0).x;  // the first renderer goes now
  auto* next = new tRecordingRender;
  parser.SetRender(next);
  EXPECT_TRUE(parser.Print(text));
  ASSERT_EQ(next->runs.size(), 2u);
  // The top margin of 10 mm, lines an eighth of an inch apart (300 dots
  // per inch).
  EXPECT_EQ(next->runs[0].y, 118);
  // 300 / 8 = 37.5, but run positions are whole dots, hence the tolerance of 1.
  EXPECT_NEAR(next->runs[1].y - next->runs[0].y, 37.5, 1);
  EXPECT_EQ(next->runs[0].x, left);
  EXPECT_GT(left, 0);
  EXPECT_EQ(next->Paragraph().Right, 2550);
}

TEST_F(PrintParserTest, DoubleHeightAtThePageStartMakesRoom) {
  PrintAll("#DHG#Big\nsmall");
  // The usual first line is at 50; double height pushes it down by another half line, 25 dots.
  EXPECT_EQ(75, render->runs[0].y);
}

TEST_F(PrintParserTest, SmallerPageFormatEndsAPageBelowIt) {
  PrintAll("#FMT#100,50#");
  // 100 mm are 1181 dots and 50 mm are 590, with the fraction cut off.
  EXPECT_EQ(static_cast<int32_t>(100 * 300 / 25.4), parser.PageWidth);
  EXPECT_EQ(static_cast<int32_t>(50 * 300 / 25.4), parser.PageHeight);
  EXPECT_EQ(parser.PageWidth, render->Paragraph().Right);
  std::string text = "#FMT#300,400#";
  PrintAll(text);
  EXPECT_EQ(2550, parser.PageWidth);  // the device is narrower
  EXPECT_EQ(3300, parser.PageHeight);
  // 100 mm down puts the head near 1231, below the new page height of 590, so #FMT# itself ends
  // the page and rest is left over.
  std::string down = "#LFF#100##FMT#100,50#rest";
  EXPECT_FALSE(parser.Print(down));
  EXPECT_EQ("rest", down);
}

TEST_F(PrintParserTest, HeldBackTextGoesToTheNextPage) {
  // #VBR# holds back the text up to the line end while b still prints. When the page ends, the
  // held line comes back as the rest, followed by a #FFD# that will end its page too.
  std::string text = "a#VBR#held\nb\f";
  EXPECT_FALSE(parser.Print(text));
  EXPECT_EQ("a|b|", Texts());
  EXPECT_EQ("held\n#FFD#", text);
}

TEST_F(PrintParserTest, PicturesComeFromTheReportFolderOrTheReport) {
  TempDir dir;
  std::string png = EncodedPicture("PNG", 40, 20, Qt::blue);
  testsupport::WriteFile(dir / "logo.png", png);
  std::filesystem::create_directory(dir / "img");
  testsupport::WriteFile(dir / "img/stamp.png", png);
  parser.ReportFolder = dir.path();
  PrintAll("#IMG#25.4,25.4,logo.png#x#IMG#0,0,180,img\\stamp.png#");
  ASSERT_EQ(2u, render->pictures.size());
  const auto& p = render->pictures[0];
  // A 300 x 300 box at the head, fitted to 2:1.
  EXPECT_EQ(0, p.rect.Left);
  // The 40 x 20 picture becomes 300 x 150 in the box, which starts at 50. Half of the spare 150
  // dots goes above it: 50 + 75 = 125, and the bottom is at 275.
  EXPECT_EQ(125, p.rect.Top);
  EXPECT_EQ(300, p.rect.Right);
  EXPECT_EQ(275, p.rect.Bottom);
  EXPECT_EQ("x|", Texts());
  // The head moves on by the full width of the box, so x starts at 300.
  EXPECT_EQ(300, render->runs[0].x);
  EXPECT_EQ(180, render->pictures[1].angle);
  // A size of 0,0 keeps the picture's own 40 dots of width.
  EXPECT_EQ(40, render->pictures[1].rect.Right - render->pictures[1].rect.Left);

  std::string encoded;
  // The data goes inside #BIN# commands, so the encoder must not add line breaks to it.
  Base64Encode(png, encoded, kBase64NoLineBreaks);
  // A resource may arrive in several #BIN# pieces. The cut at 40, a multiple of four, leaves whole
  // Base64 groups on both sides. The name is found in either case.
  PrintAll("#CNT#Pic#\n#BIN#" + encoded.substr(0, 40) + "#\n#BIN#" + encoded.substr(40) +
           "#\n#END#\n#IMG#10,10,%EMBEDED%\\pic#");
  EXPECT_EQ(3u, render->pictures.size());

  // Names that are absolute, contain parent steps or empty parts, or name just the folder are
  // refused with the parser's own exception.
  for (std::string name : {"../logo.png", "/etc/passwd", "img/../../x.png", "img//x.png", ".",
                           "C:\\x.png\\..\\..\\y"}) {
    std::string text = "#IMG#10,10," + name + "#";
    EXPECT_THROW(parser.Print(text), EPrintParserException) << name;
  }
  // Without a report folder even logo.png, which was drawn above, is refused.
  parser.ReportFolder.clear();
  std::string text = "#IMG#10,10,logo.png#";
  EXPECT_THROW(parser.Print(text), EPrintParserException);
}

}  // namespace

namespace {

TEST_F(PrintParserTest, ReportsExportToRtf) {
  auto* rtf = new tRTFRender;
  TPrintParser toRtf(rtf);
  EXPECT_FALSE(toRtf.Font().ScaleSubSuper);
  // This parser gets the text in the OEM code page, while the document must hold the ANSI codes:
  // C3 EE F1 F2 FC are the letters of the first line.
  std::string report = os::AnsiToOem("Гость\r\n#DBL#Иванов#CDB#  H#SBS#2#CSS#O\r\n");
  ASSERT_TRUE(toRtf.Print(report));
  TMemoryStream out;
  rtf->SaveToStream(out);
  // Built from pointer and size, since the stream's memory need not end in a zero byte.
  std::string doc(out.Memory(), static_cast<size_t>(out.Size()));
  EXPECT_NE(std::string::npos, doc.find("{\\'C3\\'EE\\'F1\\'F2\\'FC}}\\par\r\n")) << doc;
  EXPECT_NE(std::string::npos, doc.find(" \\b \\i0 \\ul0 \\strike0\\nosupersub\\fs18"));
  EXPECT_NE(std::string::npos, doc.find("\\sub\\fs18"));  // sub- and superscripts keep their size
  EXPECT_EQ('}', doc.back());
}

// Every cut and many damaged copies of a report that uses each command
// either print or raise the run time's exceptions, never more.
TEST_F(PrintParserTest, DamagedReportsFailCleanly) {
  TempDir dir;
  testsupport::WriteFile(dir / "a.png", EncodedPicture("PNG", 4, 4, Qt::black));
  std::string b64;
  Base64Encode(EncodedPicture("PNG", 2, 2, Qt::red), b64, kBase64NoLineBreaks);
  // Kept as one string so that the loops below can cut or damage it at any byte, including inside
  // a command or the Base64 data.
  const std::string report =
      "#PIC##ELT##CND##CCN##DBL##CDB##DHG#x#CDH##DWD#y#CDW##UDL##CUD##SBS#1#SPS#2#CSS##ITL##CIT#"
      "#EMP##CEM##D06##D08##D72##D21#30#\r\n#LFT#2##RHT#60##ALI#2#z#ALI#1##FMT#200,250#"
      "#RST#a##ROM###SNS###DRF###NLQ###CLB###NOS###CFF#5##LFF#5##FNT#DejaVu Sans,9#w#FNT###SWP##"
      "#IMG#10,10,a.png##CNT#p#\n#BIN#" +
      b64 +
      "#\n#END#\n#IMG#5,5,180,%EMBEDED%\\p#"
      "#SCP##RCP##ZCP##INT#0.5##TOP#12##LND#1##LND#0##CLR#Blue##SCL#1##ORN#0##VBR#v\n#SPC#\f"
      "\xB0\xB1\xDB end";
  std::string failure;
  // Takes the text by value, since Print eats it, and uses a new parser each time. True means that
  // everything was printed. Only Exception is caught, so an error of another type escapes and
  // fails the test.
  auto run = [&](std::string text) {
    TPrintParser parser(new tRecordingRender);
    parser.ReportFolder = dir.path();
    try {
      // The limit of 100 pages ends the loop even if damaged text keeps ending pages.
      for (int pages = 0; pages < 100 && !parser.Print(text); ++pages) {
      }
      return text.empty();
    } catch (const Exception& e) {
      failure = e.Message();
      return false;
    }
  };
  // Only the undamaged report has to print to its end. The results of the later calls are ignored,
  // because an error or a rest is allowed there.
  ASSERT_TRUE(run(report)) << os::Cp1251ToUtf8(failure);
  for (size_t cut = 0; cut <= report.size(); ++cut) run(report.substr(0, cut));
  // Numbers far beyond any page give positions held within range.
  for (const char* huge :
       {"#LFT#1e300#x", "#RHT#-1e300#x", "#ALI#1e300#", "#ALI#2#x#FMT#1e300,1e300#y",
        "#CFF#1e300#x", "#LFF#-1e300#x", "#INT#1e300#xy", "#TOP#1e300##ZCP#x", "#SCL#1e300#x",
        "#SCL#0#x\nx", "#FNT#Mono,2000000000#x", "#IMG#1e300,1e300,a.png#x",
        "#IMG#-1e300,1,a.png#x", "#D21#99999999999999999999#\nx"}) {
    run(huge);
    // The same text goes through the RTF renderer as well, up to saving, because it handles
    // positions and sizes with code of its own.
    auto* rtf = new tRTFRender;
    TPrintParser toRtf(rtf);
    toRtf.ReportFolder = dir.path();
    std::string text = huge;
    try {
      toRtf.Print(text);
      TMemoryStream out;
      rtf->SaveToStream(out);
    } catch (const Exception&) {
    }
  }
  // A fixed seed damages the same bytes on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int i = 0; i < 400; ++i) {
    std::string damaged = report;
    for (int n = 0; n < 3; ++n) {
      // Unsigned arithmetic wraps at 32 bits by definition. The low bits of such a generator
      // repeat quickly, so the position and the kind are taken from higher ones.
      seed = seed * 1103515245 + 12345;
      size_t at = (seed >> 8) % damaged.size();
      // Five characters that steer the parser and one arbitrary byte from the seed's top bits; the
      // array is rebuilt each time because that byte changes.
      const char kinds[] = {'#', ',', '\n', '\f', '\r', static_cast<char>(seed >> 24)};
      damaged[at] = kinds[(seed >> 4) % 6];
    }
    run(damaged);
  }
}

}  // namespace
