// BCD values: the 34-byte layout, text and currency both ways, and damaged
// bytes.
#include "platform/rtl/bcd.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/exception.h"
#include "tests/support/damaged_copies.h"

namespace {

// The bytes of a value by hand: precision, sign and places, digit nibbles.
std::string Bytes(uint8_t precision, uint8_t signPlaces, std::initializer_list<uint8_t> fraction) {
  std::string out(34, '\0');
  out[0] = static_cast<char>(precision);
  out[1] = static_cast<char>(signPlaces);
  int i = 2;
  for (uint8_t b : fraction) out[i++] = static_cast<char>(b);
  return out;
}

TEST(TBcdTest, LayoutMatchesHandMadeBytes) {
  // -12.34: four digits, two after the point, negative.
  EXPECT_EQ(BcdToBytes(StrToBcd("-12.34")), Bytes(4, 0x82, {0x12, 0x34}));
  EXPECT_EQ(BcdToBytes(StrToBcd("5")), Bytes(1, 0, {0x50}));
  EXPECT_EQ(BcdToBytes(StrToBcd("0.05")), Bytes(3, 2, {0x00, 0x50}));
  EXPECT_EQ(BcdToBytes(CurrToBcd(123456)), Bytes(6, 4, {0x12, 0x34, 0x56}));
  EXPECT_EQ(BcdToStr(BcdFromBytes(Bytes(5, 0x83, {0x01, 0x23, 0x40}))), "-1.234");
  EXPECT_EQ(BcdToStr(BcdFromBytes(Bytes(2, 0x80, {0x00}))), "0");  // minus zero
}

TEST(TBcdTest, TextAndCurrencyBothWays) {
  struct Case {
    const char* in;
    const char* out;
    int64_t currency;
  };
  const Case cases[] = {
      {"0", "0", 0},
      {" +1,50 ", "1.5", 15000},
      {"-0.00005", "-0.00005", -1},  // rounded half away from zero
      {"0.00004", "0.00004", 0},
      {"922337203685477.5807", "922337203685477.5807", INT64_MAX},
      {"-922337203685477.5808", "-922337203685477.5808", INT64_MIN},
      {"000123", "123", 1230000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TBcd v = StrToBcd(c.in);
    EXPECT_EQ(BcdToStr(v), c.out);
    EXPECT_EQ(BcdToCurr(v), c.currency);
  }
  EXPECT_EQ(BcdToStr(CurrToBcd(INT64_MIN)), "-922337203685477.5808");
  EXPECT_THROW(BcdToCurr(StrToBcd("922337203685477.5808")), EConvertError);
  const std::string bads[] = {"", "-", "1.2.3", "1e5", "12a", std::string(65, '1')};
  for (const std::string& bad : bads) {
    EXPECT_THROW(StrToBcd(bad), EConvertError) << bad;
  }
}

TEST(TBcdTest, DamagedBytesAreRefused) {
  std::string good = Bytes(4, 0x82, {0x12, 0x34});
  EXPECT_NO_THROW(BcdFromBytes(good));
  // A damaged copy is refused, or is a value of its own that reads back
  // as the same bytes.
  ForEachDamagedCopy(good, {0x01, 0x10, 0x80, 0xFF}, [](const std::string& bad) {
    try {
      TBcd v = BcdFromBytes(bad);
      EXPECT_EQ(BcdToBytes(v), bad.substr(0, 34));
      EXPECT_NO_THROW(BcdToStr(v));
    } catch (const EConvertError&) {
    }
  });
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_THROW(BcdFromBytes(good.substr(0, n)), EConvertError) << n;
  }
  const std::string damaged[] = {
      Bytes(0, 0, {}),            // no digits
      Bytes(65, 0, {}),           // too many digits
      Bytes(2, 3, {0x12}),        // more places than digits
      Bytes(2, 0x40, {0x12}),     // the special bit
      Bytes(2, 0, {0x1A}),        // a nibble above 9
      Bytes(2, 0, {0x12, 0x30}),  // a digit past the precision
  };
  for (const std::string& d : damaged) EXPECT_THROW(BcdFromBytes(d), EConvertError);
}

}  // namespace
