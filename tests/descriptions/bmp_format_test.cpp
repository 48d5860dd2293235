#include "descriptions/bmp_format.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/hex.h"

namespace {

std::string Bytes(const std::string& hex) {
  std::string b(hex.size() / 2, '\0');
  EXPECT_TRUE(StrToBinary(hex, b.data()));
  return b;
}

// "BM", file size, reserved, offset 54; info header of 40 bytes with the
// width, height, 1 plane, the bits and compression 0.
std::string Headers(const std::string& fileSize, const std::string& height,
                    const std::string& bits) {
  return Bytes("424D" + fileSize + "00000000" + "36000000" + "28000000" + "02000000" + height +
               "0100" + bits + "00000000" + std::string(40, '0'));
}

// 2 x 2: red, green on top; blue, white below.
const char* const kPixels = "FF000000FF000000FFFFFFFF";

std::string PixelsOf(const RgbImage& image) {
  return BinaryToStr(image.Pixels.data(), static_cast<int>(image.Pixels.size()));
}

TEST(BmpFormat, TwentyFourAndThirtyTwoBits) {
  // Rows bottom up, each padded from 6 to 8 bytes.
  std::string bmp24 = Headers("46000000", "02000000", "1800") + Bytes(
                                                                    "FF0000FFFFFF0000"
                                                                    "0000FF00FF000000");
  ASSERT_TRUE(IsBitmap(bmp24));
  RgbImage image = DecodeBitmap(bmp24);
  EXPECT_EQ(image.Width, 2);
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(PixelsOf(image), kPixels);
  // Rows top down (negative height), four bytes a pixel.
  std::string bmp32 = Headers("46000000", "FEFFFFFF", "2000") + Bytes(
                                                                    "0000FF0000FF0000"
                                                                    "FF000000FFFFFF00");
  EXPECT_EQ(PixelsOf(DecodeBitmap(bmp32)), kPixels);
  // A bitmap is encoded whatever its size.
  std::string jpeg = LimitJpegSize(bmp24, 1000000);
  RgbImage back = DecodeJpeg(jpeg);
  EXPECT_EQ(back.Width, 2);
  EXPECT_EQ(back.Height, 2);
}

TEST(BmpFormat, DamagedAndUnsupported) {
  std::string good = Headers("46000000", "02000000", "1800") + Bytes(
                                                                   "FF0000FFFFFF0000"
                                                                   "0000FF00FF000000");
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_THROW(DecodeBitmap(good.substr(0, cut)), EError) << cut;
  }
  struct Patch {
    size_t at;
    std::string hex;
  } patches[] = {
      {10, "FFFFFFFF"},  // rows beyond the file
      {14, "0C000000"},  // an older, shorter info header
      {18, "00000000"},  // no width
      {18, "FFFFFF7F"},  // too wide
      {22, "00000000"},  // no height
      {22, "00000080"},  // the lowest height
      {28, "0800"},      // a palette
      {30, "01000000"},  // run-length compression
  };
  for (const Patch& p : patches) {
    std::string bad = good;
    bad.replace(p.at, p.hex.size() / 2, Bytes(p.hex));
    EXPECT_THROW(DecodeBitmap(bad), EError) << p.at << " " << p.hex;
  }
  EXPECT_FALSE(IsBitmap("BM"));
}

}  // namespace
