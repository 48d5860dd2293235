/*
 * Checks how field values from dataset buffers are turned into their stored bytes. Destinations
 * are filled with a marker byte first, so a test can see both what was written and where the
 * writing stopped. Values that cannot be stored must raise, and dates are compared with the result
 * of a second conversion. A last test maps flag bits to a field's alignment.
 */
#include "uiframework/datasets/vcl_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/db_const.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"
#include "tests/support/fixed_bytes.h"

namespace {

constexpr char kUntouched = '\xEE';


// Each case: the source buffer, and the exact bytes written; the byte after
// them must stay untouched.
TEST(VclDataToMdbData, WritesEachTypesStoredFormAndNoMore) {
  // The two strings are exactly as long as the encoded forms, 6 and 10 bytes, so they serve
  // directly as expected output.
  std::string real48(6, '\0');
  EncodeReal48(real48.data(), 1.5);
  std::string ext80(10, '\0');
  EncodeLongDouble80(ext80.data(), 2.25L);
  float single = 2.5f;
  uint32_t singleBits;
  // Copies the bits of the float, as a cast would convert 2.5 to the integer 2.
  std::memcpy(&singleBits, &single, 4);
  std::string bcd(34, '\x07');
  struct Case {
    DataType type;
    int size;
    std::string source;
    std::string written;
  };
  // Texts with a zero byte give their length, since a plain literal would end at the zero. "ab  "
  // loses its trailing spaces and becomes three bytes with the closing zero. The time 3723000 is
  // stored as 3723, a thousandth. An empty expected text means that nothing may be written.
  const Case cases[] = {
      {indASCII, 4, "ab  ", std::string("ab\0", 3)},
      {indChar, 1, "z", std::string("z\0", 2)},
      {indMemo, 3, "   ", std::string("\0", 1)},
      {indBoolean, 0, Fixed16(0xFFFF), "\x01"},
      {indBoolean, 0, Fixed16(0), std::string("\0", 1)},
      {indDate, 0, Fixed32(0), Fixed16(0)},
      {indDate, 0, Fixed32(kDateDelta + 2), Fixed16(1)},  // 1 January 1900
      {indTime, 0, Fixed32(3723000), Fixed32(3723)},
      {indInteger, 0, Fixed16(0xFFFE), Fixed16(0xFFFE)},
      {indWord, 0, Fixed16(7), Fixed16(7)},
      {indShortInt, 0, "\x85", "\x85"},
      {indLongInt, 0, Fixed32(123456), Fixed32(123456)},
      {indSingle, 0, Double(2.5), Fixed32(singleBits)},
      {indReal, 0, Double(1.5), real48},
      {indDouble, 0, Double(-3.75), Double(-3.75)},
      {indLargeInt, 0, Fixed64(1ULL << 40), Fixed64(1ULL << 40)},
      {indComp, 0, Fixed64(static_cast<uint64_t>(-7)), Fixed64(static_cast<uint64_t>(-7))},
      {indExtended, 0, Double(2.25), ext80},
      {indCode, 3, "\x01\x02\x03", "\x01\x02\x03"},
      {indBcd, 0, bcd, bcd},
      {indStr, 5, "abcde", ""},
      {indBinary, 5, "abcde", ""},
      {static_cast<DataType>(indWord | 0x80), 0, Fixed16(9), Fixed16(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The zeros let a conversion read beyond a short source value without leaving the string.
    std::string source = c.source + std::string(40, '\0');
    // Longer than the longest result, the 34 bytes of indBcd, so there is a following byte to
    // check in each case.
    std::string dest(48, kUntouched);
    VclDataToMdbData(c.type, c.size, source.data(), dest.data());
    EXPECT_EQ(dest.substr(0, c.written.size()), c.written);
    EXPECT_EQ(dest[c.written.size()], kUntouched);
  }
}

TEST(VclDataToMdbData, NumbersBeyondTheStoredRangeAreRefused) {
  struct Case {
    DataType type;
    double value;
  };
  // The six-byte real ends near 1.7e38, so 1e39 is just too large. The last value is not a number.
  const Case cases[] = {
      {indReal, 1e39}, {indReal, -1e300}, {indReal, 0.0 / 0.0}};
  for (const Case& c : cases) {
    std::string source = Double(c.value);
    std::string dest(16, kUntouched);
    EXPECT_THROW(VclDataToMdbData(c.type, 0, source.data(), dest.data()), EConvertError);
    // The range is checked before the first byte is written, so a refusal leaves the destination
    // whole.
    EXPECT_EQ(dest, std::string(16, kUntouched));
  }
}

// The days of the DB's years convert by subtraction; every day, inside
// them or not, gives what the calendar conversion gives (or its error).
TEST(VclDataToMdbData, DatesAgreeWithTheCalendarConversion) {
  for (int32_t floating : {1, 2, 45001, MaxDate + 0, MaxDate + 1, MaxDate + 2, 65536, 70000, -5}) {
    SCOPED_TRACE(floating);
    // Stays in place when the conversion raises, so errors and results go through one comparison.
    // A two-byte result cannot equal this text.
    std::string expected = "raises";
    try {
      expected = Fixed16(DateTimeToSDate(floating));
    } catch (const EInvalidDate&) {
    }
    // The cast keeps the bit pattern if the sum is negative.
    std::string source = Fixed32(static_cast<uint32_t>(kDateDelta + floating));
    std::string written = "raises";
    try {
      std::string dest(2, kUntouched);
      VclDataToMdbData(indDate, 0, source.data(), dest.data());
      written = dest;
    } catch (const EInvalidDate&) {
    }
    EXPECT_EQ(written, expected);
  }
}

// Bit 0x02 is decided before 0x04, so 0x06, which has both, is centred. With neither bit set the
// field is left-aligned.
TEST(VCLFieldAlignment, CentreBeforeRight) {
  EXPECT_EQ(VCLFieldAlignment(0x02), taCenter);
  EXPECT_EQ(VCLFieldAlignment(0x06), taCenter);
  EXPECT_EQ(VCLFieldAlignment(0x04), taRightJustify);
  EXPECT_EQ(VCLFieldAlignment(0x01), taLeftJustify);
  EXPECT_EQ(VCLFieldAlignment(0x00), taLeftJustify);
}

}  // namespace
