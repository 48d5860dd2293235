// The stored value encoding of limits and record fields: every data type
// both ways with the bytes of the data layer, and values that claim more
// than their buffer holds.
#include "uiframework/requests/limit_value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  DataType type;
  std::string bytes;  // the value bytes, the whole buffer
  Variant data;
};

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

Variant ReadBack(const Case& c) {
  return ValueAsVariant(c.type, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
}

TEST(LimitValue, EveryTypeBothWaysWithItsBytes) {
  const std::string bcd = Bytes({3, 0x81, 0x12, 0x50}) + std::string(30, '\0');
  const Case cases[] = {
      {indASCII, std::string("abc") + std::string(5, '\0'), Variant("abc")},
      {indMemo, std::string("\x8F\xE0\xA8", 3) + std::string(2, '\0'), Variant("При")},
      {indChar, "x", Variant("x")},
      {indStr, Bytes({3, 'a', 'b', 'c', 0, 0}), Variant("abc")},
      {indBoolean, Bytes({1}), Variant(true)},
      {indShortInt, Bytes({0xFE}), Variant(-2)},
      {indInteger, Bytes({0xFE, 0xFF}), Variant(-2)},
      {indDate, Bytes({0xB2, 0xA7}), Variant(42930)},
      {indTime, Bytes({0x40, 0xE2, 0x01, 0x00}), Variant(123456)},
      {indByte, Bytes({200}), Variant(200)},
      {indWord, Bytes({0xFF, 0xFF}), Variant(65535)},
      {indLongInt, Bytes({0xFE, 0xFF, 0xFF, 0xFF}), Variant(4294967294LL)},
      {indLargeInt, Bytes({1, 0, 0, 0, 0, 0, 0, 0x80}),
       Variant(static_cast<long long>(0x8000000000000001ULL))},
      {indSingle, Bytes({0, 0, 0xC0, 0x3F}), Variant(1.5)},
      {indReal, Bytes({0x81, 0, 0, 0, 0, 0x40}), Variant(1.5)},
      {indReal, Bytes({0x82, 0, 0, 0, 0, 0x80}), Variant(-2.0)},
      {indComp, Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), Variant(-2LL)},
      {indDouble, Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), Variant(1.5)},
      {indExtended, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}), Variant(1.0)},
      {indExtended, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0xBF}), Variant(-0.5)},
      {indBinary, Bytes({0xDE, 0xAD, 0xBE, 0xEF}), Variant("3q2+7w==")},
      {indRecordId, Bytes({1, 2, 3}), Variant("AQID")},
      {indBcd, bcd, Variant("-12.5")},
      {indFMTBcd, bcd, Variant("-12.5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type));
    EXPECT_EQ(ReadBack(c), c.data);
    std::string out(c.bytes.size(), '\0');
    VariantToValue(c.data, c.type, out.data(), static_cast<uint32_t>(out.size()));
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(LimitValue, TypesWithoutAValueAreUnassignedAndWriteNothing) {
  for (uint8_t type : {uint8_t(indNone), uint8_t(indWordFlag), uint8_t(indSet), uint8_t(indPeriod),
                       uint8_t(27), uint8_t(indLongInt | 0x80)}) {
    std::string out(4, '\x55');
    VariantToValue(Variant(7), type, out.data(), 4);
    EXPECT_EQ(out, std::string(4, '\x55')) << int(type);
  }
  const std::string four(4, '\x01');
  EXPECT_TRUE(ValueAsVariant(indSet, four.data(), 4).IsEmpty());
  // Reading looks at the low seven bits only.
  EXPECT_EQ(ValueAsVariant(indLongInt | 0x80, four.data(), 4), Variant(0x01010101));
}

TEST(LimitValue, ReadsAndWritesStayInsideTheBuffer) {
  // A text that fills its buffer has no zero byte: it ends with the buffer.
  std::string full = "abcd";
  EXPECT_EQ(ValueAsVariant(indASCII, full.data(), 4), Variant("abcd"));
  // "abc" in 40 bytes comes back followed by zero bytes.
  std::string forty(40, '\x55');
  VariantToValue(Variant("abc"), indASCII, forty.data(), 40);
  EXPECT_EQ(forty.substr(0, 3), "abc");
  // A short string's length byte past the buffer reads what the buffer holds.
  std::string longStr = Bytes({200, 'x', 'y', 'z'});
  EXPECT_EQ(ValueAsVariant(indStr, longStr.data(), 4), Variant("xyz"));
  // A text longer than size - 1 is cut, its length byte saying so.
  std::string cut(4, '\0');
  VariantToValue(Variant("abcdef"), indStr, cut.data(), 4);
  EXPECT_EQ(cut, Bytes({3, 'a', 'b', 'c'}));
  // Fixed-size types in a smaller buffer write and read only that much.
  std::string small(3, '\x55');
  VariantToValue(Variant(1.0), indExtended, small.data(), 2);
  EXPECT_EQ(small, Bytes({0, 0, 0x55}));
  EXPECT_EQ(ValueAsVariant(indExtended, small.data(), 2), Variant(0.0));
  std::string bin(2, '\0');
  VariantToValue(Variant("3q2+7w=="), indBinary, bin.data(), 2);
  EXPECT_EQ(bin, Bytes({0xDE, 0xAD}));
  EXPECT_TRUE(ValueAsVariant(indBcd, bin.data(), 2).IsEmpty());
}

TEST(LimitValue, NumbersAsTextAndBadValues) {
  std::string date(2, '\0');
  VariantToValue(Variant("42930"), indDate, date.data(), 2);
  EXPECT_EQ(date, Bytes({0xB2, 0xA7}));
  std::string code(3, '\0');
  EXPECT_THROW(VariantToValue(Variant("0x1.zz"), indCode, code.data(), 3), EConvertError);
  EXPECT_THROW(VariantToValue(Variant("twelve"), indLongInt, code.data(), 3), EVariantError);
  EXPECT_THROW(VariantToValue(Variant("1e"), indBcd, std::string(34, '\0').data(), 34),
               EConvertError);
}

TEST(LimitValue, CodeTextRoundTrips) {
  std::string code(3, '\0');
  VariantToValue(Variant("001.002.000"), indCode, code.data(), 3);
  EXPECT_EQ(ValueAsVariant(indCode, code.data(), 3), Variant("001.002.000"));
}

}  // namespace
