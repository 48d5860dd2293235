// Dotted codes, hexadecimal text, the CRC step, memory helpers, heap short
// strings and the database comparison of values.
#include "core/text/codes.h"

#include <gtest/gtest.h>

#include <string>

#include <cstring>

#include "core/text/crc_step.h"
#include "core/text/hex.h"
#include "core/text/memory.h"
#include "core/text/short_str.h"
#include "core/text/variant_compare.h"
#include "platform/rtl/exception.h"

namespace {

TEST(Codes, CodeToStr) {
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(CodeToStr(bytes, 3, 3), "001.002.003");
  EXPECT_EQ(CodeToStr(std::string("\x01\xFF", 2), 3, 2), "01.255.00");  // a missing level
  EXPECT_EQ(CodeToStr(std::string("\x0C"), 1, 1), "12");                // wider than width
}

TEST(Codes, StrToCode) {
  struct Case {
    const char* text;
    int n;
    bool valid;
    std::string bytes;
  };
  const Case cases[] = {
      {"1.2.3", 3, true, std::string("\x01\x02\x03", 3)},
      {"001.002.003", 3, true, std::string("\x01\x02\x03", 3)},  // what CodeToStr writes
      {"7", 3, true, std::string("\x07\x00\x00", 3)},
      {"7.", 2, true, std::string("\x07\x00", 2)},  // an empty level is 0
      {"254.255", 2, true, std::string("\xFE\xFF", 2)},
      {"1.0.2", 3, false, ""},  // a non-zero level after a zero
      {"255.1", 2, false, ""},  // first level above 254
      {"1.256", 2, false, ""},
      {"1.2.3", 2, false, ""},  // too many levels
      {"1.a", 2, false, ""},
      {"1. 2", 2, false, ""},
  };
  for (const Case& c : cases) {
    uint8_t buf[4];
    std::memset(buf, 0xEE, sizeof buf);
    ASSERT_EQ(StrToCode(c.text, c.n, buf), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), c.n), c.bytes) << c.text;
      EXPECT_EQ(StrToCode(c.text, c.n), c.bytes) << c.text;
    } else {
      EXPECT_EQ(buf[0], 0xEE) << "nothing is written for " << c.text;
    }
  }
  try {
    StrToCode("1.0.2", 3);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Неверное значение кода \"1.0.2\"");
  }
}

TEST(Hex, BinaryToStrAndBack) {
  const uint8_t bytes[] = {0x0A, 0xFF};
  EXPECT_EQ(BinaryToStr(bytes, 2), "0AFF");
  EXPECT_EQ(BinaryToStr(bytes, 0), "");

  uint8_t out[3] = {0x11, 0x22, 0x33};
  EXPECT_TRUE(StrToBinary("0aFf", out));
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(out[2], 0x33);
  for (const char* bad : {"0AF", "0G", "AB 1"}) {
    uint8_t untouched[2] = {0x55, 0x55};
    EXPECT_FALSE(StrToBinary(bad, untouched)) << bad;
    EXPECT_EQ(untouched[0], 0x55) << bad;
  }
}

TEST(CrcStep, StandardCheckValueAndPieces) {
  const char* text = "123456789";
  EXPECT_EQ(UpDateCRC(0xFFFFFFFF, text, 9) ^ 0xFFFFFFFF, 0xCBF43926u);
  EXPECT_EQ(UpDateCRC(0x12345678, text, 0), 0x12345678u);
  EXPECT_EQ(UpDateCRC(UpDateCRC(0xFFFFFFFF, text, 4), text + 4, 5), UpDateCRC(0xFFFFFFFF, text, 9));
}

// The eight-bytes-at-a-time path must agree with the plain bit-by-bit
// definition at every length and alignment.
TEST(CrcStep, WideStepsAgreeWithTheBitwiseDefinition) {
  std::string data(300, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
  auto bitwise = [](uint32_t crc, const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      crc ^= static_cast<uint8_t>(p[i]);
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc;
  };
  for (size_t start = 0; start < 9; ++start) {
    for (size_t len : {0, 1, 7, 8, 9, 15, 16, 17, 64, 250}) {
      EXPECT_EQ(UpDateCRC(0xA5A5A5A5, data.data() + start, len),
                bitwise(0xA5A5A5A5, data.data() + start, len))
          << start << " " << len;
    }
  }
}

TEST(Memory, ExchangeAndProducts) {
  char a[] = "abcdefg";
  char b[] = "1234567";
  ExchangeMem(a + 1, b + 1, 6);  // unaligned, a four-byte step and a rest
  EXPECT_STREQ(a, "a234567");
  EXPECT_STREQ(b, "1bcdefg");
  EXPECT_EQ(LongWMul(65535, 65535), 4294836225u);
  EXPECT_EQ(LongMul(-32768, 32767), -1073709056);
  char buf[8];
  EXPECT_EQ(AddWordToPtr(buf, 5), buf + 5);
  EXPECT_EQ(SubWordToPtr(buf + 5, 5), buf);
}

TEST(ShortStr, HeapCopies) {
  PShortString p = NewShortStr("abc");
  ASSERT_NE(p, NullShortStr);
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(ShortStrToString(p), "abc");
  DisposeShortStr(p);
  EXPECT_EQ(p, NullShortStr);
  DisposeShortStr(p);  // the shared empty string is never freed
  EXPECT_EQ(NewShortStr(""), NullShortStr);

  PShortString longText = NewShortStr(std::string(300, 'x'));
  EXPECT_EQ(longText[0], 255);
  DisposeShortStr(longText);

  uint8_t s[256] = {2, 'a', 'b'};
  AppendShortStr(s, "cd");
  EXPECT_EQ(ShortStrToString(s), "abcd");
  AppendShortStr(s, std::string(300, 'y'));
  EXPECT_EQ(s[0], 255);
  EXPECT_EQ(s[255], 'y');
}

TEST(VariantCompare, DatabaseEquality) {
  const Variant zeros = Variant::FromBytes(std::string("\0\0\0", 3));
  const Variant bytes = Variant::FromBytes("\x01\x02");
  struct Case {
    Variant a, b;
    bool equal;
  };
  const Case cases[] = {
      {Variant(), Null(), true},
      {Null(), Null(), true},
      {Null(), Variant(0), false},
      {Variant(5), Variant(5.0), true},
      {Variant("a"), Variant("b"), false},
      {zeros, Null(), true},
      {Variant(), zeros, true},
      {bytes, Null(), false},
      {bytes, Variant::FromBytes("\x01\x02"), true},
      {bytes, Variant::FromBytes("\x01\x02\x03"), false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(dbIsVariantsEqual(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
    EXPECT_EQ(dbIsVariantsEqual(cases[i].b, cases[i].a), cases[i].equal) << "case " << i;
  }
  EXPECT_TRUE(IsVarArrayOfZero(zeros));
  EXPECT_FALSE(IsVarArrayOfZero(bytes));
  EXPECT_EQ(GetVarArrayValue(bytes), "\x01\x02");
  EXPECT_EQ(GetVarArrayValue(zeros), std::string(3, '\0'));
  EXPECT_EQ(GetVarArrayValue(Null()), "");
}

}  // namespace
