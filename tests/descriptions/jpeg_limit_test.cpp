#include "descriptions/jpeg_limit.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <string>

#include "platform/classes/memory_stream.h"

namespace {

// A picture with a smooth gradient and, with `noise`, a pseudo-random grain
// that JPEG cannot squeeze away.
RgbImage Picture(int w, int h, bool noise) {
  RgbImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  uint32_t seed = 12345;
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    size_t pixel = i / 3;
    int base = static_cast<int>((pixel % w) * 200 / w + (pixel / w) * 50 / h);
    image.Pixels[i] = static_cast<uint8_t>(noise ? (seed >> 16) & 0xFF : base + i % 3 * 2);
  }
  return image;
}

// The first luminance quantizer: 53 at quality 15, 32 at 25.
int FirstQuantizer(const std::string& jpeg) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  int q = cinfo.quant_tbl_ptrs[0]->quantval[0];
  jpeg_destroy_decompress(&cinfo);
  return q;
}

TEST(JpegLimit, QualityByRatio) {
  struct Case {
    double ratio;
    int quality;
  } cases[] = {{360, 10}, {100.5, 10}, {100, 25}, {50.01, 25}, {50, 50},  {40.5, 50},
               {40, 75},  {30, 75},    {25, 90},  {10.5, 90},  {10, 100}, {0, 100}};
  for (const Case& c : cases) EXPECT_EQ(JpegQualityForRatio(c.ratio), c.quality) << c.ratio;
}

TEST(JpegLimit, WithinTheLimitIsCopied) {
  std::string source = EncodeJpeg(Picture(64, 48, false), 90);
  EXPECT_EQ(LimitJpegSize(source, source.size()), source);
  EXPECT_EQ(LimitJpegSize(source, source.size() + 100000), source);
  EXPECT_EQ(LimitJpegSize("", 10), "");
}

// Over streams: the whole source from its start, written at the
// destination's position; an empty source writes nothing.
TEST(JpegLimit, StreamsReadTheWholeSourceAndWriteAtTheDestination) {
  const std::string source = EncodeJpeg(Picture(64, 48, false), 90);
  TMemoryStream in, out;
  in.WriteBuffer(source.data(), static_cast<int32_t>(source.size()));  // position at the end
  out.WriteBuffer("head", 4);
  LimitJpegSize(in, source.size(), out);
  EXPECT_EQ(std::string(out.Memory(), static_cast<size_t>(out.Size())), "head" + source);

  const std::string smaller = LimitJpegSize(source, 500);
  TMemoryStream shrunk;
  LimitJpegSize(in, 500, shrunk);
  EXPECT_EQ(std::string(shrunk.Memory(), static_cast<size_t>(shrunk.Size())), smaller);

  TMemoryStream empty, untouched;
  LimitJpegSize(empty, 10, untouched);
  EXPECT_EQ(untouched.Size(), 0);
}

TEST(JpegLimit, LargePictureIsShrunkThenCompressed) {
  // 4000 x 3000: raw 36,000,000 bytes, 360 times the limit, so the sides
  // shrink by sqrt(7.2) and the new ratio 50.007 asks for quality 25.
  std::string source = EncodeJpeg(Picture(4000, 3000, false), 100);
  ASSERT_GT(source.size(), 100000u);
  std::string out = LimitJpegSize(source, 100000);
  RgbImage result = DecodeJpeg(out);
  EXPECT_EQ(result.Width, 1491);
  EXPECT_EQ(result.Height, 1118);
  EXPECT_LE(out.size(), 100000u);
  EXPECT_EQ(FirstQuantizer(out), 32);
}

TEST(JpegLimit, QualityFallsToItsFloor) {
  // Ratio 30 starts at 75; grain keeps every try too large down to 15.
  RgbImage grain = Picture(200, 150, true);
  std::string source = EncodeJpeg(grain, 100);
  std::string out = LimitJpegSize(source, 3000);
  EXPECT_GT(out.size(), 3000u);
  EXPECT_EQ(FirstQuantizer(out), 53);
  EXPECT_EQ(DecodeJpeg(out).Width, 200);
}

// The resolution is the JFIF header's density in dots per inch, byte for
// byte, and comes back from it; shrinking keeps the size on paper.
TEST(JpegLimit, TheResolutionTravelsInTheJfifHeader) {
  RgbImage image = Picture(600, 300, false);
  image.XDpi = 300;
  image.YDpi = 150;
  const std::string jpeg = EncodeJpeg(image, 80);
  ASSERT_GE(jpeg.size(), 18u);
  EXPECT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(jpeg.substr(13, 5), std::string("\x01\x01\x2C\x00\x96", 5));
  const RgbImage back = DecodeJpeg(jpeg);
  EXPECT_EQ(back.XDpi, 300);
  EXPECT_EQ(back.YDpi, 150);
  const RgbImage half = ShrinkImage(back, 2);
  EXPECT_EQ(half.XDpi, 150);
  EXPECT_EQ(half.YDpi, 75);
  // Without a resolution the header keeps the aspect-only default.
  EXPECT_EQ(DecodeJpeg(EncodeJpeg(Picture(8, 8, false), 80)).XDpi, 0);
}

TEST(JpegLimit, DamagedSources) {
  try {
    LimitJpegSize("not a picture", 10);
    ADD_FAILURE();
  } catch (const EJpegFormatError& e) {
    std::string message = e.what();
    const std::string tail = ". Некорректный формат файла.";
    ASSERT_GT(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
  }
  std::string source = EncodeJpeg(Picture(40, 30, true), 80);
  for (size_t cut :
       {size_t{1}, size_t{2}, size_t{20}, size_t{200}, source.size() / 2, source.size() - 1}) {
    try {
      LimitJpegSize(source.substr(0, cut), 100);
    } catch (const EJpegFormatError&) {
    }
  }
  for (size_t at = 0; at < source.size(); at += 37) {
    std::string flipped = source;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    try {
      LimitJpegSize(flipped, 100);
    } catch (const EJpegFormatError&) {
    }
  }
}

}  // namespace
