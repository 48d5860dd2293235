#include "lib/checksum/crc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(Crc, CheckValueWithoutFinalInversion) {
  uint32_t crc = 0;
  crcAssign(crc);
  EXPECT_EQ(crc, 0xFFFFFFFFu);
  EXPECT_EQ(crcOfArray("123456789", 9, crc), 0x340BC6D9u);
  EXPECT_EQ(crcOfArray("", 0, 0x12345678u), 0x12345678u);

  // Byte by byte and in pieces give the same register.
  for (char c : std::string("123456789")) crcUpdate(static_cast<uint8_t>(c), crc);
  EXPECT_EQ(crc, 0x340BC6D9u);
  EXPECT_EQ(crcOfArray("6789", 4, crcOfArray("12345", 5, 0xFFFFFFFFu)), 0x340BC6D9u);
  // Known register values: "a" -> complement of 0xE8B7BE43.
  EXPECT_EQ(crcOfArray("a", 1, 0xFFFFFFFFu), ~0xE8B7BE43u);
}

}  // namespace
