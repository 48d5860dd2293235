/*
 * Checks the scan codecs on small generated pictures: telling a format by its leading bytes,
 * writing and reading multi-page TIFFs, resampling, and decoding damaged input. Files and encoded
 * strings are built in the tests, so expected sizes, pixels and resolutions follow from known
 * images. Exact pixels are compared only where nothing lossy lies between; JPEG pages get a
 * tolerance.
 */
#include "guestdomain/scans/scan_codecs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/guestdomain/scans/scan_pictures.h"
#include "tests/support/temp_dir.h"

namespace {

// Binary mode keeps the bytes unchanged. A file that can't be opened yields an empty string, not
// an error.
std::string FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScanCodecs, FormatIsToldByTheFirstBytes) {
  // The TIFF heads contain a zero byte, so they need an explicit length; a bare literal would end
  // there and equal the three-byte "II*" case, which must stay unknown.
  const struct {
    std::string head;
    int32_t format;
  } cases[] = {
      {std::string("II*\0", 4), kScanFormatTIFF},
      {std::string("MM\0*", 4), kScanFormatTIFF},
      {"\xFF\xD8\xFF\xE0", kScanFormatJPEG},
      {"\x89PNG\r\n\x1A\n", kScanFormatPNG},
      {"GIF89a", kScanFormatGIF},
      {"BM", kScanFormatBMP},
      {"II*", kScanFormatUnknown},
      {"", kScanFormatUnknown},
      {"%PDF-1.4", kScanFormatUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectScanFormat(c.head), c.format) << c.head;
}

TEST(ScanCodecs, ReadsEveryPageOfALibtiffFileAndOurJpegTiffBack) {
  TempDir dir;
  const std::vector<RgbImage> pages = {scantest::DocumentPage(64, 48, 1),
                                       scantest::DocumentPage(40, 30, 2)};
  scantest::WriteTiff(dir / "plain.tif", pages);
  const std::string plain = FileBytes(dir / "plain.tif");
  TTiffPages reader(plain);
  ASSERT_EQ(reader.Count(), 2);
  EXPECT_EQ(reader.Page(1).Pixels, pages[1].Pixels) << "uncompressed pages come back exactly";

  TJpegTiffWriter writer;
  RgbImage withResolution = pages[0];
  // Only the first page is given a resolution, so the checks below can tell a stored value from
  // one carried over to the next page.
  withResolution.XDpi = withResolution.YDpi = 200;
  writer.AppendPage(withResolution, 90);
  writer.AppendPage(pages[1], 40);
  const std::string merged = writer.Finish();
  EXPECT_EQ(DetectScanFormat(merged), kScanFormatTIFF);
  TTiffPages back(merged);
  ASSERT_EQ(back.Count(), 2);
  const RgbImage first = back.Page(0);
  EXPECT_EQ(first.Width, 64);
  EXPECT_EQ(first.Height, 48);
  // JPEG is lossy even at quality 90, so the largest difference of a single channel is bounded
  // instead of asking for equality.
  int worst = 0;
  for (size_t i = 0; i < first.Pixels.size(); ++i) {
    worst = std::max(worst, std::abs(first.Pixels[i] - pages[0].Pixels[i]));
  }
  EXPECT_LT(worst, 80) << "JPEG inside the TIFF keeps the picture";
  EXPECT_EQ(first.XDpi, 200) << "a page keeps its resolution";
  EXPECT_EQ(first.YDpi, 200);
  EXPECT_EQ(back.Page(1).Width, 40);
  EXPECT_EQ(back.Page(1).XDpi, 0) << "a page that named none names none";
  // Pages count from 0, so 2 is the first index past the end.
  EXPECT_THROW(back.Page(2), EScanFormatError);
}

TEST(ScanCodecs, ResamplingAveragesDownAndInterpolatesUp) {
  RgbImage stripes;  // a black and a white column
  stripes.Width = 2;
  stripes.Height = 2;
  stripes.Pixels = {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255};
  stripes.XDpi = stripes.YDpi = 100;
  const RgbImage down = ResampleScan(stripes, 1, 1);
  // The mean of 0 and 255 is 127.5, which rounds to 128.
  EXPECT_EQ(down.Pixels, (std::vector<uint8_t>{128, 128, 128}));
  EXPECT_EQ(down.XDpi, 50) << "the same size on paper";
  const RgbImage up = ResampleScan(stripes, 8, 2);
  ASSERT_EQ(up.Width, 8);
  EXPECT_EQ(up.XDpi, 400);
  EXPECT_EQ(up.YDpi, 100);
  std::vector<int> row;
  for (int x = 0; x < 8; ++x) row.push_back(up.Pixels[x * 3]);
  // Pixel centres are mapped back: x = 2 lies at (2 + 0.5) / 4 - 0.5 = 0.125, giving 0.125 * 255,
  // about 32. Positions beyond the outer centres take the edge colour.
  EXPECT_EQ(row, (std::vector<int>{0, 0, 32, 96, 159, 223, 255, 255})) << "no blocks, no gaps";
}

// Every cut and every damaged byte of a header either decodes or raises the
// format's error; the sanitizers see that nothing reads or allocates wildly.
TEST(ScanCodecs, DamagedPicturesRaiseTheirFormatErrorNeverCrash) {
  TempDir dir;
  const RgbImage page = scantest::DocumentPage(48, 40, 3);
  scantest::WriteTiff(dir / "p.tif", {page, page});
  TJpegTiffWriter writer;
  writer.AppendPage(page, 70);
  const struct {
    const char* name;
    std::string bytes;
    int32_t format;
  } sources[] = {{"tiff", FileBytes(dir / "p.tif"), kScanFormatTIFF},
                 {"jpeg tiff", writer.Finish(), kScanFormatTIFF},
                 {"jpeg", EncodeJpeg(page, 80), kScanFormatJPEG},
                 {"png", scantest::Png(page), kScanFormatPNG}};
  for (const auto& source : sources) {
    std::vector<std::string> damaged;
    for (size_t cut : {size_t{0}, size_t{4}, size_t{8}, size_t{16}, size_t{40},
                       source.bytes.size() / 2, source.bytes.size() - 1}) {
      damaged.push_back(source.bytes.substr(0, cut));
    }
    // Starting at 4 leaves the first four bytes intact; XOR with a nonzero mask changes each
    // chosen byte.
    for (size_t at = 4; at < std::min<size_t>(source.bytes.size(), 200); at += 7) {
      std::string bytes = source.bytes;
      bytes[at] = static_cast<char>(bytes[at] ^ 0xA5);
      damaged.push_back(bytes);
    }
    // A header that claims a huge picture.
    std::string huge = source.bytes;
    // PNG stores width and height big-endian at offsets 16 and 20; both become 0x00100000, or
    // 1,048,576 pixels.
    if (source.format == kScanFormatPNG) huge.replace(16, 8, "\x00\x10\x00\x00\x00\x10\x00\x00", 8);
    damaged.push_back(huge);
    int refused = 0;
    for (const std::string& bytes : damaged) {
      try {
        const RgbImage image = DecodeScan(bytes, source.format);
        EXPECT_EQ(image.Pixels.size(), static_cast<size_t>(image.Width) * image.Height * 3);
      } catch (const ESException&) {
        // Exceptions of other types aren't caught here and fail the test.
        ++refused;
      }
    }
    EXPECT_GT(refused, 3) << source.name;
  }
}

}  // namespace
