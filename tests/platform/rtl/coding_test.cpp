/*
 * Compares encoded numbers and strings with bytes written out by hand, then decodes them again.
 * The integer tests append to a string and consume it with a reader that must ask for the same
 * widths in the same order. The two floating-point formats use fixed buffers of 10 and 6 bytes
 * instead.
 */
#include "platform/rtl/coding.h"

#include <gtest/gtest.h>

TEST(CodingTest, FixedWidthsAreLittleEndian) {
  std::string s;
  PutFixed16(&s, 0x1234);
  PutFixed24(&s, 0xABCDEF);
  PutFixed32(&s, 0x01020304);
  PutFixed64(&s, 0x1122334455667788ull);
  ASSERT_TRUE(PutShortString(&s, "ab"));
  // The sizes add up to 2 + 3 + 4 + 8 + 1 + 2 = 20. The literal is split before "ab" because a and
  // b are hex digits and would be taken into the escape before them.
  EXPECT_EQ(s, std::string("\x34\x12\xEF\xCD\xAB\x04\x03\x02\x01"
                           "\x88\x77\x66\x55\x44\x33\x22\x11\x02"
                           "ab",
                           20));
  ByteReader r(s);
  uint16_t a;
  uint32_t b, c;
  uint64_t d;
  std::string e;
  EXPECT_TRUE(r.ReadU16(&a) && r.ReadU24(&b) && r.ReadU32(&c) && r.ReadU64(&d) &&
              r.ReadShortString(&e));
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0xABCDEFu);
  EXPECT_EQ(c, 0x01020304u);
  EXPECT_EQ(d, 0x1122334455667788ull);
  EXPECT_EQ(e, "ab");
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(CodingTest, ReaderFailsOnOverrunAndStaysFailed) {
  std::string s(
      "\x05"
      "abc",
      4);  // claims 5 bytes, holds 3
  ByteReader r(s);
  std::string out;
  EXPECT_FALSE(r.ReadShortString(&out));
  EXPECT_FALSE(r.ok());
  uint8_t v = 7;
  EXPECT_FALSE(r.ReadU8(&v));
  // A failed read overwrites its output with zero; the earlier 7 does not survive.
  EXPECT_EQ(v, 0);
  // The length is one byte, so 255 characters are the limit and 256 are refused.
  EXPECT_FALSE(PutShortString(&out, std::string(256, 'x')));
}

TEST(CodingTest, Extended80BytesAndRoundTrip) {
  struct Case {
    double value;
    const char* bytes;  // 10 bytes: mantissa, then sign and exponent
  };
  // The exponent bias is 16383 and the leading 1 of the mantissa is stored: 1.0 has exponent
  // 0x3FFF and top mantissa byte 0x80.
  const Case cases[] = {
      {1.0, "\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x3F"},
      {-2.0, "\x00\x00\x00\x00\x00\x00\x00\x80\x00\xC0"},
      {0.5, "\x00\x00\x00\x00\x00\x00\x00\x80\xFE\x3F"},
      {3.0, "\x00\x00\x00\x00\x00\x00\x00\xC0\x00\x40"},
      {0.0, "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"},
  };
  for (const Case& c : cases) {
    char buf[10];
    EncodeExtended80(buf, c.value);
    EXPECT_EQ(std::string(buf, 10), std::string(c.bytes, 10)) << c.value;
    EXPECT_EQ(DecodeExtended80(c.bytes), c.value);
  }
  // This format has more mantissa bits and a wider exponent than a double, so even a subnormal
  // must come back exactly.
  for (double v : {1e300, -1e-310 /* subnormal */, 0.1, 123456.789}) {
    char buf[10];
    EncodeExtended80(buf, v);
    EXPECT_EQ(DecodeExtended80(buf), v);
  }
}

namespace {

TEST(CodingReal48, BytesFromTheLayout) {
  // The first byte is the exponent plus 129 and the top bit of the last byte is the sign. For
  // -2.5, which is -1.25 * 2, that gives 0x82, and 0x80 for the sign plus 0x20 for the quarter
  // makes 0xA0.
  struct Case {
    double value;
    std::string bytes;
  } cases[] = {
      {0.0, std::string(6, '\0')},
      {1.0, std::string("\x81\0\0\0\0\0", 6)},
      {0.5, std::string("\x80\0\0\0\0\0", 6)},
      {-2.5, std::string("\x82\0\0\0\0\xA0", 6)},
      {3.0, std::string("\x82\0\0\0\0\x40", 6)},
  };
  for (const Case& c : cases) {
    char buf[6];
    EncodeReal48(buf, c.value);
    EXPECT_EQ(std::string(buf, 6), c.bytes) << c.value;
    EXPECT_EQ(DecodeReal48(c.bytes.data()), c.value);
  }
  for (double v : {123.456, -0.001, 1e30, 3e-39}) {
    char buf[6];
    EncodeReal48(buf, v);
    EXPECT_NEAR(DecodeReal48(buf), v, std::fabs(v) * 1e-11) << v;
  }
  char tiny[6];
  // The smallest nonzero magnitude is about 2.9e-39, so 1e-60 becomes zero, while 3e-39 above
  // still fits.
  EncodeReal48(tiny, 1e-60);
  EXPECT_EQ(DecodeReal48(tiny), 0.0);
}

}  // namespace
