/*
 * Builds small bitmaps from hex, decodes them and compares the pixels as hex text. One 2 x 2
 * picture is written in ten encodings that must decode alike, whatever the depth, row order or
 * compression. The second test damages files by cutting, patching and flipping bytes and expects
 * EError, though a flipped file may also still decode. Its patches rely on the fixed header
 * offsets that Bitmap writes.
 */
#include "descriptions/bmp_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/hex.h"
#include "platform/rtl/coding.h"

namespace {

// Two hex digits make one byte, so the buffer gets its full size before StrToBinary fills it. The
// check is an EXPECT because ASSERT needs a function that returns void.
std::string Bytes(const std::string& hex) {
  std::string b(hex.size() / 2, '\0');
  EXPECT_TRUE(StrToBinary(hex, b.data()));
  return b;
}

// A bitmap laid out as bmp_format.h says: both headers, the bit-field masks
// when given, the palette ("BBGGRR00" a colour), then the pixel data.
std::string Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                   const std::string& paletteHex, const std::string& dataHex,
                   const std::string& masksHex = "") {
  const std::string masks = Bytes(masksHex);
  const std::string palette = Bytes(paletteHex);
  const std::string data = Bytes(dataHex);
  std::string b = "BM";
  // Pixel data starts after the 54 header bytes and any masks and palette; with the five colours
  // of kPalette that is 54 + 20 = 74.
  const auto offset = static_cast<uint32_t>(kBitmapHeadersSize + masks.size() + palette.size());
  PutFixed32(&b, static_cast<uint32_t>(offset + data.size()));
  PutFixed32(&b, 0);
  PutFixed32(&b, offset);
  PutFixed32(&b, 40);
  PutFixed32(&b, static_cast<uint32_t>(width));
  // A negative height means rows stored top down. The cast keeps the bits, so -2 is written as
  // FEFFFFFF.
  PutFixed32(&b, static_cast<uint32_t>(height));
  PutFixed16(&b, 1);
  PutFixed16(&b, bits);
  PutFixed32(&b, compression);
  PutFixed32(&b, static_cast<uint32_t>(data.size()));
  PutFixed32(&b, 2835);
  PutFixed32(&b, 2835);
  // The colour count, four palette bytes each. It lands at byte 46, where the damage test
  // overwrites it.
  PutFixed32(&b, static_cast<uint32_t>(palette.size() / 4));
  PutFixed32(&b, 0);
  return b + masks + palette + data;
}

// 2 x 2: red, green on top; blue, white below.
const char* const kPixels = "FF000000FF000000FFFFFFFF";
// Palette: 0 black, 1 red, 2 green, 3 blue, 4 white.
const char* const kPalette =
    "00000000"
    "0000FF00"
    "00FF0000"
    "FF000000"
    "FFFFFF00";

// Three bytes a pixel in R G B order, top row first, turned into hex so that a failed comparison
// is readable.
std::string PixelsOf(const RgbImage& image) {
  return BinaryToStr(image.Pixels.data(), static_cast<int>(image.Pixels.size()));
}

// Every form a scanner may write gives the same four pixels.
TEST(BmpFormat, EveryPixelFormatGivesTheSamePicture) {
  // Values are little-endian: in the 5-5-5 case 007C is 0x7C00, all five red bits set, which must
  // widen to FF and not stay at 31. The literal run holds three indexes for a row of two, so the
  // third is dropped, and a zero byte pads it to an even length. That form also ends without the
  // 0001 end mark and must still decode.
  struct Case {
    const char* what;
    std::string bmp;
  } cases[] = {
      // Rows bottom up, each padded from 6 to 8 bytes.
      {"24 bits", Bitmap(2, 2, 24, 0, "",
                         "FF0000FFFFFF0000"
                         "0000FF00FF000000")},
      {"32 bits top down", Bitmap(2, -2, 32, 0, "",
                                  "0000FF0000FF0000"
                                  "FF000000FFFFFF00")},
      {"32 bits, bit fields R G B in the low bytes", Bitmap(2, 2, 32, 3, "",
                                                            "0000FF00FFFFFF00"
                                                            "FF00000000FF0000",
                                                            "FF000000"
                                                            "00FF0000"
                                                            "0000FF00")},
      {"16 bits 5-5-5", Bitmap(2, 2, 16, 0, "",
                               "1F00FF7F"
                               "007CE003")},
      {"16 bits 5-6-5", Bitmap(2, 2, 16, 3, "",
                               "1F00FFFF"
                               "00F8E007",
                               "00F80000"
                               "E0070000"
                               "1F000000")},
      {"8-bit indexes", Bitmap(2, 2, 8, 0, kPalette,
                               "03040000"
                               "01020000")},
      {"4-bit indexes", Bitmap(2, 2, 4, 0, kPalette,
                               "34000000"
                               "12000000")},
      // Runs, bottom row first: one 3, one 4, the row's end; then the top row.
      {"8-bit runs", Bitmap(2, 2, 8, 1, kPalette,
                            "0103"
                            "0104"
                            "0000"
                            "0101"
                            "0102"
                            "0001")},
      {"8-bit literal run", Bitmap(2, 2, 8, 1, kPalette,
                                   "0003"
                                   "030401"
                                   "00"
                                   "0000"
                                   "0101"
                                   "0102")},
      {"4-bit runs", Bitmap(2, 2, 4, 2, kPalette,
                            "0234"
                            "0000"
                            "0212"
                            "0001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(IsBitmap(c.bmp));
    RgbImage image = DecodeBitmap(c.bmp);
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(PixelsOf(image), kPixels);
    // 2835 x 0.0254 is 72.009, which comes out as 72 dots an inch.
    EXPECT_EQ(image.XDpi, 72) << "2835 pixels a metre";
    EXPECT_EQ(image.YDpi, 72);
  }
  // One bit a pixel: 10 pixels in a row, a palette of two.
  RgbImage mono = DecodeBitmap(Bitmap(10, 1, 1, 0,
                                      "00000000"
                                      "FFFFFF00",
                                      "A5C00000"));
  // A5C0 is 10100101 11000000, highest bit first. The row takes ten of these bits and the rest is
  // padding.
  std::string expected;
  for (char bit : std::string("1010010111")) expected += bit == '1' ? "FFFFFF" : "000000";
  EXPECT_EQ(PixelsOf(mono), expected);
  // A jump of the runs leaves colour 0; a run wider than the row is cut.
  RgbImage jumped = DecodeBitmap(Bitmap(3, 2, 8, 1, kPalette,
                                        "00020101"
                                        "0304"
                                        "0001"));
  // 00020101 moves one pixel right and one row on, from the bottom row to x = 1 in the top one.
  // The run 0304 then asks for three white pixels where two fit, and the bottom row stays black.
  EXPECT_EQ(PixelsOf(jumped),
            "000000FFFFFFFFFFFF"
            "000000000000000000");
  // A bitmap is encoded whatever its size.
  std::string jpeg = LimitJpegSize(cases[5].bmp, 1000000);
  // JPEG is lossy, so size and resolution are compared but not the pixels.
  RgbImage back = DecodeJpeg(jpeg);
  EXPECT_EQ(back.Width, 2);
  EXPECT_EQ(back.Height, 2);
  EXPECT_EQ(back.XDpi, 72);
}

TEST(BmpFormat, DamagedAndUnsupported) {
  const std::string good = Bitmap(2, 2, 24, 0, "",
                                  "FF0000FFFFFF0000"
                                  "0000FF00FF000000");
  // The file has 70 bytes: 54 of headers and two rows of 8. Losing just the last one, which is row
  // padding, must fail too.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_THROW(DecodeBitmap(good.substr(0, cut)), EError) << cut;
  }
  // Offsets in the file: 10 start of pixel data, 14 info header size, 18 width, 22 height, 28 bits
  // a pixel, 30 compression. Values are little-endian, so 00000080 is -2147483648, which has no
  // positive counterpart in 32 bits.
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
      {28, "0700"},      // bits no bitmap has
      {30, "04000000"},  // a JPEG inside
      {30, "01000000"},  // runs of 8-bit indexes at 24 bits
  };
  for (const Patch& p : patches) {
    std::string bad = good;
    // The new bytes replace as many old ones, so the fields after them keep their offsets.
    bad.replace(p.at, p.hex.size() / 2, Bytes(p.hex));
    EXPECT_THROW(DecodeBitmap(bad), EError) << p.at << " " << p.hex;
  }
  const std::string indexes = Bitmap(2, 2, 8, 0, kPalette,
                                     "03040000"
                                     "01020000");
  // Has no 0001 end mark, so that the lone byte appended to it below falls where the next pair is
  // read.
  const std::string runs = Bitmap(2, 2, 8, 1, kPalette,
                                  "0103"
                                  "0104"
                                  "0000"
                                  "0101"
                                  "0102");
  // Starts behind the headers, whose cuts the first loop covers: 20 bytes of palette, then 8 of
  // indexes.
  for (size_t cut = kBitmapHeadersSize; cut < indexes.size(); ++cut) {
    EXPECT_THROW(DecodeBitmap(indexes.substr(0, cut)), EError) << cut;
  }
  // Five colours allow indexes 0 to 4, so 09 is refused. The 16-bit case has four bytes after its
  // headers where three masks need twelve. The mask 0F0F0000 is 0x0F0F, with a hole at bits 4 to
  // 7.
  struct Bad {
    const char* what;
    std::string bmp;
  } bad[] = {
      {"an index beyond the palette", Bitmap(2, 2, 8, 0, kPalette,
                                             "03040000"
                                             "01090000")},
      {"more colours than 8 bits index",
       [&] {
         std::string b = indexes;
         // 0x101 is 257 colours, one more than 8 bits can index.
         b.replace(46, 4, Bytes("01010000"));
         return b;
       }()},
      {"a palette beyond the file",
       [&] {
         std::string b = indexes;
         // 0x100 is 256 colours, a valid count, but it needs 1024 bytes where 28 follow the
         // headers.
         b.replace(46, 4, Bytes("00010000"));
         return b;
       }()},
      {"runs top down", Bitmap(2, -2, 8, 1, kPalette,
                               "0103"
                               "0001")},
      {"a run cut in its pair", runs + Bytes("01")},
      {"a literal cut short", Bitmap(2, 2, 8, 1, kPalette, "000401")},
      {"a jump cut short", Bitmap(2, 2, 8, 1, kPalette, "000201")},
      {"masks beyond the file", Bitmap(1, 1, 16, 3, "", "00000000")},
      {"a mask with a gap", Bitmap(1, 1, 32, 3, "", "00000000",
                                   "0F0F0000"
                                   "00FF0000"
                                   "0000FF00")},
  };
  for (const Bad& b : bad) EXPECT_THROW(DecodeBitmap(b.bmp), EError) << b.what;
  // Every byte of the run-length and palette forms flipped: a picture or the
  // bitmap's error, nothing else.
  for (const std::string& form : {runs, indexes,
                                  Bitmap(2, 2, 4, 2, kPalette,
                                         "0234"
                                         "0000"
                                         "0212"
                                         "0001")}) {
    for (size_t at = 0; at < form.size(); ++at) {
      std::string flipped = form;
      // XOR with A5 inverts four of the eight bits, so the byte is certain to change.
      flipped[at] = static_cast<char>(flipped[at] ^ 0xA5);
      // Another exception type would escape and fail the test. The picture is ignored, since a
      // changed colour or index can still be valid.
      try {
        DecodeBitmap(flipped);
      } catch (const EError&) {
      }
    }
  }
  EXPECT_FALSE(IsBitmap("BM"));
}

}  // namespace
