// Memory helpers: block exchange, 16-bit products, pointer steps.
#include "core/memory/memory.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
