/*
 * Fixes the exact text that fields turn into: digit grouping, padding by visual flags, and the
 * forms of times, dates, periods and BCD numbers. The fixture builds one record with a field for
 * each type under test, and the tests set a value, a width and flags before comparing the string.
 * The number of decimals is state that outlives a call, so the order of calls within a test
 * matters.
 */
#include "dblayer/records/field_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/dates/sdate.h"
#include "dblayer/records/mem_record.h"

namespace {

// Taken from FormPoint so that the expected texts follow whatever separator the library uses.
const std::string G(1, FormPoint);

// Groups of three are counted from the decimal point both ways, to the left in the whole part and
// to the right in the fraction. A sign or leading blanks do not count as digits, so -100000 gets
// one separator and none after the minus.
TEST(FieldText, DigitGrouping) {
  struct {
    std::string in, out;
  } cases[] = {
      {"100", "100"},
      {"1000", "1" + G + "000"},
      {"-100000", "-100" + G + "000"},
      {"-123456", "-123" + G + "456"},
      {"0.1234", "0.123" + G + "4"},
      {"1234567.891234", "1" + G + "234" + G + "567.891" + G + "234"},
      {"   1234", "   1" + G + "234"},
      {"", ""},
  };
  for (auto& c : cases) {
    std::string s = c.in;
    Formated(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

class FieldTextRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    r.AddField(indLongInt, 0, "L", "", "");
    r.AddField(indASCII, 20, "A", "", "");
    r.AddField(indDouble, 0, "D1", "", "");
    r.AddField(indDouble, 0, "D2", "", "");
    r.AddField(indTime, 0, "T", "", "");
    r.AddField(indStr, 10, "S", "", "");
    r.AddField(indBoolean, 0, "B", "", "");
    r.AddField(indDate, 0, "DT", "", "");
    r.AddField(indPeriod, 0, "P", "", "");
    r.AddField(indBcd, 0, "BC", "", "");
    r.AllocateRecord();
    // The decimals are kept outside the record, so a new record alone would not undo what an
    // earlier test left.
    SetDecimal(0);
  }
  tMemRecord r{0, "", "T"};
};

TEST_F(FieldTextRecord, ZeroNumbersShowOnlyWithTheirFlag) {
  EXPECT_EQ(r.FieldToStr(1), "");
  r.SetVis(1, kVisShowZero);
  EXPECT_EQ(r.FieldToStr(1), "0");
  EXPECT_EQ(r.FieldToStr(7), "Нет");
  r.SetAsBooleanByNumber(7, true);
  // Padded with a blank to the three letters of the other answer.
  EXPECT_EQ(r.FieldToStr(7), "Да ");
}

TEST_F(FieldTextRecord, LayoutByVisualFlags) {
  r.SetFormat(true);
  r.SetAsIntegerByNumber(1, 42);
  r.SetFullSize(1, 6);
  struct {
    uint8_t vis;
    const char* text;
  } numbers[] = {
      {kVisRight | kVisLeadZeros, "000042"},
      {kVisRight, "    42"},
      {kVisLeft, "42    "},
      {0, "  42  "},
  };
  // With neither side flag the value is centred: 42 in a width of 6 gets two blanks on each side.
  for (auto& c : numbers) {
    r.SetVis(1, c.vis);
    EXPECT_EQ(r.FieldToStr(1), c.text) << int(c.vis);
  }
  r.SetAsIntegerByNumber(1, -1234567);
  r.SetVis(1, kVisRight | kVisGroup);
  r.SetFullSize(1, 12);
  EXPECT_EQ(r.FieldToStr(1), "  -1" + G + "234" + G + "567");

  r.SetAsStringByNumber(2, "ab");
  r.SetFullSize(2, 7);
  // Five spare places cannot be split evenly, so the odd blank goes to the right.
  EXPECT_EQ(r.FieldToStr(2), "  ab   ");
  r.SetAsStringByNumber(2, "abcdefgh");
  r.SetFullSize(2, 5);
  // A text that does not fit keeps width - 1 characters and ends in the mark 0x10. Without
  // formatting the width is ignored and the whole text returns.
  EXPECT_EQ(r.FieldToStr(2), "abcd\x10");
  r.SetFormat(false);
  EXPECT_EQ(r.FieldToStr(2), "abcdefgh");
}

TEST_F(FieldTextRecord, WidthAndDecimalsAreSharedState) {
  r.SetAsDoubleByNumber(3, 3.14159);
  r.SetAsDoubleByNumber(4, 2.5);
  EXPECT_EQ(r.NumFieldToStr(3, 10, 2), "      3.14");
  EXPECT_EQ(r.FieldToStr(4), "2.50");  // the decimals stay, the width does not
  std::string line = "x=";
  r.AddNumStr(4, 6, 1, line);
  EXPECT_EQ(line, "x=   2.5");
}

TEST_F(FieldTextRecord, TimesDatesStringsPeriodsAndBcd) {
  r.SetAsTimeByNumber(5, 13 * 3600 + 45 * 60 + 10);
  struct {
    uint8_t size;
    const char* text;
  } times[] = {{8, "13:45:10"}, {5, "13:45"}, {2, "13"}};
  // The width selects the parts shown: 8 gives seconds, 5 stops at minutes, 2 at hours. Dates
  // likewise drop the century at width 8.
  for (auto& c : times) {
    r.SetFullSize(5, c.size);
    EXPECT_EQ(r.FieldToStr(5), c.text);
  }
  r.SetAsStringByNumber(6, "abc");
  EXPECT_EQ(r.FieldToStr(6), "abc");
  r.SetAsDateByNumber(8, DMYtoDate(31, 12, 1999));
  r.SetFullSize(8, 10);
  EXPECT_EQ(r.FieldToStr(8), "31/12/1999");
  r.SetFullSize(8, 8);
  EXPECT_EQ(r.FieldToStr(8), "31/12/99");
  EXPECT_EQ(PeriodText(1), "00:00:01");
  r.SetAsDoubleByNumber(10, -0.125);
  // The half is rounded away from zero, and a width of 0 adds no padding.
  EXPECT_EQ(r.NumFieldToStr(10, 0, 2), "-0.13");
  EXPECT_EQ(r.NumFieldToStr(10, 8, 4), " -0.1250");
}

}  // namespace
