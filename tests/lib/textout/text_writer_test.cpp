#include "lib/textout/text_writer.h"

#include <gtest/gtest.h>

#include "core/text/strings.h"
#include "lib/objects/paged_stream.h"

namespace {

class TextWriterTest : public ::testing::Test {
 protected:
  TextWriterTest() : stream(new objlib::tRamStream(1, 1024)), writer(stream) {}

  std::string Output() {
    std::string out(static_cast<size_t>(stream->GetSize()), '\0');
    stream->Seek(0);
    if (!out.empty()) stream->Read(out.data(), static_cast<uint16_t>(out.size()));
    return out;
  }
  void Lines(int from, int to) {
    for (int i = from; i <= to; ++i) writer.WriteStr("line " + std::to_string(i) + "\r");
  }

  objlib::tRamStream* stream;
  tTextWriter writer;
};

std::string Header(int page) {
  return PadChar("- " + std::to_string(page) + " -", ' ', 80) + "\r\n";
}
std::string Body(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}
const std::string kFooter = "\x0C\r\n";

TEST_F(TextWriterTest, WithoutPagesLinesGoStraightThrough) {
  writer.WriteStr("ab\ncd\rtail");
  EXPECT_EQ("abcd\r\ntail", Output());
  EXPECT_EQ(0, writer.FreeLines());
}

TEST_F(TextWriterTest, PagesOfTenLines) {
  writer.SetPageLength(10);
  EXPECT_EQ(1, writer.GetTopHeight());
  EXPECT_EQ(1, writer.GetBottomHeight());
  Lines(1, 9);
  EXPECT_EQ(std::string(37, ' ') + "- 1 -" + std::string(38, ' ') + "\r\n", Header(1));
  EXPECT_EQ(Header(1) + Body(1, 8) + kFooter + Header(2) + Body(9, 9), Output());
  EXPECT_EQ(2, writer.PageNo());
  EXPECT_EQ(7, writer.FreeLines());
}

TEST_F(TextWriterTest, NewPageFinishesEmptyAndStartedPages) {
  writer.SetPageLength(10);
  writer.NewPage();
  Lines(1, 2);
  writer.NewPage();
  EXPECT_EQ(Header(1) + kFooter + Header(2) + Body(1, 2) + kFooter, Output());
  EXPECT_EQ(3, writer.PageNo());
}

TEST_F(TextWriterTest, HeaderAndFooterHeightsKeepABodyLine) {
  writer.SetPageLength(4);
  writer.SetBottomHeight(3);  // would leave no body line
  EXPECT_EQ(1, writer.GetBottomHeight());
  writer.SetBottomHeight(2);
  EXPECT_EQ(2, writer.GetBottomHeight());
  writer.SetTopHeight(2);
  EXPECT_EQ(1, writer.GetTopHeight());
}

TEST_F(TextWriterTest, AnUnbreakableBlockMovesToTheNextPage) {
  writer.SetPageLength(10);
  Lines(1, 5);  // header and five lines: three lines left on the page
  EXPECT_EQ(3, writer.FreeLines());
  writer.Unbreak(true);
  Lines(6, 10);
  writer.Unbreak(false);
  Lines(11, 11);
  EXPECT_EQ(Header(1) + Body(1, 5) + kFooter + Header(2) + Body(6, 11), Output());
}

TEST_F(TextWriterTest, ABlockLongerThanAPageIsWrittenAsItComes) {
  writer.SetPageLength(6);
  writer.Unbreak(true);
  Lines(1, 8);
  writer.Unbreak(false);
  EXPECT_EQ(Header(1) + Body(1, 4) + kFooter + Header(2) + Body(5, 8) + kFooter, Output());
}

TEST_F(TextWriterTest, BodyLinesAreIndentedHeadersAreNot) {
  writer.SetPageLength(10);
  writer.IndentSize = 3;
  writer.WriteStr("a\r");
  writer.Unbreak(true);
  writer.WriteStr("b\r");
  writer.Unbreak(false);
  writer.WriteStr("c");
  writer.WriteStr("d\r");
  EXPECT_EQ(Header(1) + "   a\r\n   b\r\n   cd\r\n", Output());
}

TEST_F(TextWriterTest, CustomHeaderAndFooter) {
  struct Events {
    void Top(tTextWriter* w) { w->WriteStr("TOP\r"); }
    void Bottom(tTextWriter* w) { w->WriteStr("END\r"); }
  } events;
  writer.OnTop = tTextWriterEvent::Bind<&Events::Top>(&events);
  writer.OnBottom = tTextWriterEvent::Bind<&Events::Bottom>(&events);
  writer.SetPageLength(4);
  Lines(1, 3);
  EXPECT_EQ("TOP\r\n" + Body(1, 2) + "END\r\nTOP\r\n" + Body(3, 3), Output());
}

}  // namespace
