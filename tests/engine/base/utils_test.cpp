// Integer helpers and the readers that widen stored field values.
#include "engine/base/utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/rtl/coding.h"

TEST(EngineUtils, IntegerHelpers) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t a;
    uint32_t b;
    int32_t divideUp;
  } divisions[] = {
      {10, 4, 3}, {12, 4, 3}, {0, 4, 0}, {1, 1, 1}, {kMax, 2, 0x40000000},  // no 32-bit overflow
  };
  // Adding b - 1 to a in 32 bits before dividing would overflow for kMax and 2; the expected
  // 0x40000000 is 2147483647 / 2 rounded up.
  for (const Case& c : divisions) EXPECT_EQ(amDivideUp(c.a, c.b), c.divideUp) << c.a << "/" << c.b;

  EXPECT_EQ(amRoundToBound(10, 4), 12);
  EXPECT_EQ(amRoundToBound(12, 4), 12);
  EXPECT_EQ(amRoundToBound(0, 512), 0);
  // 2147483627 goes up to 2147483632, the largest multiple of 16 that an int32_t can hold.
  EXPECT_EQ(amRoundToBound(kMax - 20, 16), kMax - 15);

  EXPECT_EQ(amSqrt(-5), 0);
  EXPECT_EQ(amSqrt(0), 0);
  EXPECT_EQ(amSqrt(15), 3);
  EXPECT_EQ(amSqrt(16), 4);
  // 46340 squared is 2147395600, while 46341 squared is already above kMax, so a root rounded to
  // nearest would fail here.
  EXPECT_EQ(amSqrt(kMax), 46340);

  // The second argument is signed and a negative one counts as 0; the first is unsigned, so
  // 0xFFFFFFFF below is a large value and not -1.
  EXPECT_EQ(amMinUL(10, -3), 0u);
  EXPECT_EQ(amMinUL(10, 3), 3u);
  EXPECT_EQ(amMinUL(10, 30), 10u);
  EXPECT_EQ(amMinUL(0xFFFFFFFFu, kMax), static_cast<uint32_t>(kMax));
}

TEST(EngineUtils, WideningReadersKeepSignsAndWidths) {
  const std::string bytes = "\xFF\xFE\xFD\xFC\x01\x00\x00\x00";
  const char* p = bytes.data();
  EXPECT_EQ(bt2li(p), 0xFF);
  EXPECT_EQ(sh2li(p), -1);
  EXPECT_EQ(wd2li(p), 0xFEFF);
  EXPECT_EQ(sm2li(p), -257);
  EXPECT_EQ(nm2li(p), 0xFDFEFF);  // a record number: 24 bits, never negative
  EXPECT_EQ(li2li(p), static_cast<int32_t>(0xFCFDFEFFu));
  EXPECT_EQ(li2li(p + 4), 1);

  std::string f;
  PutFixed32(&f, 0xC0200000u);  // -2.5f
  PutDouble(&f, -0.125);
  EXPECT_EQ(sn2ex(f.data()), -2.5L);
  // The double starts at offset 4, so the reader has to cope with an address that is not a
  // multiple of 8. Both values are exact binary fractions, which allows comparing with EXPECT_EQ.
  EXPECT_EQ(db2ex(f.data() + 4), -0.125L);
}

TEST(EngineUtils, MemoryCompareAndOverlappingMove) {
  EXPECT_EQ(amMemCmp("abc", "abc", 3), 0);
  EXPECT_NE(amMemCmp("abc", "abd", 3), 0);
  EXPECT_EQ(amMemCmp("abc", "abd", 2), 0);
  std::string s = "0123456789";
  // Source and target share bytes 2 to 5. A plain forward byte copy would read bytes it had
  // already overwritten and give "0101010189".
  amMemMov(s.data() + 2, s.data(), 6);
  EXPECT_EQ(s, "0101234589");
}
