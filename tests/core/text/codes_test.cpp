// Dotted codes, hexadecimal text and heap short strings.
#include "core/text/codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/text/hex.h"
#include "core/text/short_str.h"
#include "platform/rtl/exception.h"

namespace {

TEST(Codes, CodeToStr) {
  // One byte is one level of the code. The arguments after the bytes are the number of levels and
  // the least number of digits for each.
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(CodeToStr(bytes, 3, 3), "001.002.003");
  // The string holds two levels of the three asked for, so the last is written as zero. 255 is
  // wider than two digits and is not cut.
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
    // A filler that shows whether a refused code has touched the buffer.
    std::memset(buf, 0xEE, sizeof buf);
    ASSERT_EQ(StrToCode(c.text, c.n, buf), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), c.n), c.bytes) << c.text;
      // The form that returns the bytes must agree with the one that fills a buffer. For a bad
      // code it throws instead, as checked after the loop.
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
  // The high half of each byte comes first, in upper case: 0x0A gives "0A". Reading back takes
  // either case.
  const uint8_t bytes[] = {0x0A, 0xFF};
  EXPECT_EQ(BinaryToStr(bytes, 2), "0AFF");
  EXPECT_EQ(BinaryToStr(bytes, 0), "");

  // One byte more than the text fills, to show that four digits write two bytes and no further.
  uint8_t out[3] = {0x11, 0x22, 0x33};
  EXPECT_TRUE(StrToBinary("0aFf", out));
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(out[2], 0x33);
  // An odd length, a letter that is no digit and a blank. "AB 1" begins with a good pair, so the
  // whole text has to be checked before the first byte is written.
  for (const char* bad : {"0AF", "0G", "AB 1"}) {
    uint8_t untouched[2] = {0x55, 0x55};
    EXPECT_FALSE(StrToBinary(bad, untouched)) << bad;
    EXPECT_EQ(untouched[0], 0x55) << bad;
  }
}

TEST(ShortStr, HeapCopies) {
  PShortString p = NewShortStr("abc");
  ASSERT_NE(p, NullShortStr);
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(ShortStrToString(p), "abc");
  // Disposing also resets the caller's pointer to the shared empty string, which makes the second
  // call below harmless.
  DisposeShortStr(p);
  EXPECT_EQ(p, NullShortStr);
  DisposeShortStr(p);  // the shared empty string is never freed
  EXPECT_EQ(NewShortStr(""), NullShortStr);

  PShortString longText = NewShortStr(std::string(300, 'x'));
  // The length is held in one byte, so 300 characters are cut to 255.
  EXPECT_EQ(longText[0], 255);
  DisposeShortStr(longText);

  // Room for the length byte and the 255 characters it can count, the most that AppendShortStr may
  // fill.
  uint8_t s[256] = {2, 'a', 'b'};
  AppendShortStr(s, "cd");
  EXPECT_EQ(ShortStrToString(s), "abcd");
  // Four characters are there already, so 251 of the 300 fit and the last one lands at index 255.
  AppendShortStr(s, std::string(300, 'y'));
  EXPECT_EQ(s[0], 255);
  EXPECT_EQ(s[255], 'y');
}

}  // namespace
