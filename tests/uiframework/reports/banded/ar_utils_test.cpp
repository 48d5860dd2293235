// The banded grid's common layer without drawing: units, the range test,
// graphics as hexadecimal text, the live list report and the property path
// helpers.
#include "uiframework/reports/banded/ar_utils.h"

#include <gtest/gtest.h>

#include "uiframework/reports/banded/ar_picture.h"
#include "uiframework/reports/banded/ar_rep_common.h"

namespace {

// Each value passes through the base unit: 25 mm is 250 tenths, which is 2.5 cm, and one inch is
// 254 tenths or 96 pixels. Results are compared with a small tolerance because the ratios are not
// exact in binary.
TEST(ARCommon, UnitsConvertThroughTenthsOfAMillimetre) {
  struct Case {
    TARUnits from, to;
    long double x, want;
  } cases[] = {
      {uMM, uCm, 25, 2.5L},
      {uIn, uMM, 1, 25.4L},
      {uCm, uIn, 2.54L, 1},
      {uPix, uIn, 96, 1},
      {uMM, uMM, 0.1234567L, 0.1234567L},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(static_cast<double>(ConvertUnits(c.from, c.to, c.x)), static_cast<double>(c.want),
                1e-12)
        << c.from << "->" << c.to;
  // A unit to itself is the value untouched, not a product of ratios.
  const long double odd = 1.0L / 3.0L;
  // This comparison is exact on purpose. One third has no finite binary form, so multiplying and
  // dividing it could change the last bits.
  EXPECT_EQ(ConvertUnits(uPix, uPix, odd), odd);
  // Rounding is half to even: 2.5 mm and 3.5 mm of base units.
  EXPECT_EQ(ToMm(25), 2);
  EXPECT_EQ(ToMm(35), 4);
  EXPECT_EQ(ToPix(254), 96);
  EXPECT_EQ(FromPix(96), 254);
  EXPECT_EQ(UnitsShortName(uMM), "мм");
  EXPECT_EQ(UnitsName(uIn), "дюймы");
}

// The third argument is a length, not an end: a start of 5 with length 5 takes in 5 to 10, and
// length 0 still takes in the start itself.
TEST(ARCommon, BetweenIncludesBothEnds) {
  EXPECT_TRUE(Between(5, 5, 0));
  EXPECT_TRUE(Between(10, 5, 5));
  EXPECT_FALSE(Between(11, 5, 5));
  EXPECT_FALSE(Between(4, 5, 5));
}

// Writing gives capitals and two digits for each byte, while reading takes either case.
TEST(ARCommon, GraphicsAsHexadecimalText) {
  TARPicture one;
  one.LoadFromBytes(std::string("\x0A", 1));
  EXPECT_EQ(GraphicToString(one), "0A");
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"0a", "\x0A"},
      {"0A", "\x0A"},
      {"FF0", std::string("\xFF\x00", 2)},  // an odd last digit is a high half
      {"41G142", "A"},                      // a damaged digit ends the bytes
      {"", ""},
  };
  for (const Case& c : cases) {
    TARPicture p;
    StringToGraphic(c.text, p);
    EXPECT_EQ(p.Data(), c.bytes) << c.text;
  }
}

TEST(ARCommon, GraphicKindByContent) {
  EXPECT_EQ(ARGraphicKindOf("BM...."), TARGraphicKind::Bitmap);
  // The length is passed because the signature begins with zero bytes, at which a plain literal
  // would end.
  EXPECT_EQ(ARGraphicKindOf(std::string("\0\0\1\0", 4)), TARGraphicKind::Icon);
  EXPECT_EQ(ARGraphicKindOf("\xD7\xCD\xC6\x9A"), TARGraphicKind::Metafile);
  EXPECT_EQ(ARGraphicKindOf(std::string("\1\0\0\0", 4)), TARGraphicKind::Other);  // short EMF
  EXPECT_EQ(ARGraphicKindOf("\x89PNG"), TARGraphicKind::Other);
}

TEST(ARCommon, ListCountsReportWhatIsAlive) {
  // Other lists may be alive in the process, so the test compares with the report from before
  // instead of with an empty one.
  const std::string before = GetAIListCounts();
  {
    TAIList a("zz test list"), b("zz test list");
    TAIStringList s("zz test strings");
    const std::string report = GetAIListCounts();
    EXPECT_NE(report.find("Lists\r\n"), std::string::npos);
    const size_t strings = report.find("StringLists\r\n");
    ASSERT_NE(strings, std::string::npos);
    // Lists of the same name share one line with their count, and each kind has its own section,
    // which the positions check.
    const size_t lists = report.find("zz test list = 2\r\n");
    ASSERT_NE(lists, std::string::npos);
    EXPECT_LT(lists, strings);
    EXPECT_GT(report.find("zz test strings = 1\r\n"), strings);
  }
  // Once the last list of a name is gone, its line goes as well and does not stay with a count of
  // 0.
  EXPECT_EQ(GetAIListCounts(), before);
}

TEST(ARCommon, PropertyPathHelpers) {
  TStringList list;
  StrToPropList("a..бв.", list);
  // The empty part between two dots is dropped but the one after the last dot is kept, so joining
  // the list again gives one dot where the source had two.
  EXPECT_EQ(list.Text(), "A\r\nБВ\r\n\r\n");
  EXPECT_EQ(PropListToStr(list), "A.БВ.");
  StrToPropList("", list);
  EXPECT_EQ(list.Count(), 0);

  struct Case {
    std::string in, result, rest;
  } cases[] = {{"abc", "", "abc"}, {".abc", ".abc", ""}, {"a.b.c", "b.c", "a"}};
  // The function returns what follows the first dot and shortens its argument to what stood before
  // it. Without a dot the argument stays whole, and with a leading dot everything moves to the
  // result, dot included.
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(GetProp(s), c.result) << c.in;
    EXPECT_EQ(s, c.rest) << c.in;
  }
  EXPECT_EQ(ExtractFilePathAndNameOnly("abc"), "abc");
  // Only the extension is dropped as a part; the other dot vanishes and its neighbours are joined.
  EXPECT_EQ(ExtractFilePathAndNameOnly("a.b.txt"), "ab");
  EXPECT_TRUE(CT("Итог", "иТОГ"));
  EXPECT_EQ(SafeVarToStr(Variant::MakeNull()), "");
  EXPECT_EQ(SafeVarToStr(Variant(int32_t(7))), "7");
}

}  // namespace
