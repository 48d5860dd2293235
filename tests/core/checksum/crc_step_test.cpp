// The CRC-32 step over whole buffers and pieces.
#include "core/checksum/crc_step.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CrcStep, StandardCheckValueAndPieces) {
  const char* text = "123456789";
  EXPECT_EQ(UpDateCRC(0xFFFFFFFF, text, 9) ^ 0xFFFFFFFF, 0xCBF43926u);
  EXPECT_EQ(UpDateCRC(0x12345678, text, 0), 0x12345678u);
  EXPECT_EQ(UpDateCRC(UpDateCRC(0xFFFFFFFF, text, 4), text + 4, 5), UpDateCRC(0xFFFFFFFF, text, 9));
}

// The library's wide steps must agree with the plain bit-by-bit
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

}  // namespace
