/*
 * Exercises recognition of image formats from leading bytes and recompression of pictures to JPEG.
 * Picture and QtEncoded build sources in memory, and Recompressed passes them through two streams
 * and returns the resulting bytes for inspection. The format table runs the file and stream probes
 * on the same bytes. The quality test also changes the global cnf_var_ScanJPEGQuality and puts it
 * back afterwards.
 */
#include "app/common/image_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <string>

#include "descriptions/jpeg_limit.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/cnf_hnd.h"

namespace {

// A picture with some detail, so that the quality shows in the tables.
RgbImage Picture(int w, int h) {
  RgbImage image;
  image.Width = w;
  image.Height = h;
  // Three bytes per pixel; the cast comes first so the whole product is computed in size_t.
  image.Pixels.resize(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    image.Pixels[i] = static_cast<uint8_t>((i * 37 + (i / 3) * (i / 97)) & 0xFF);
  }
  return image;
}

std::string QtEncoded(const char* format, int w, int h) {
  QImage image(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 9, y * 7, (x * y) & 0xFF));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

std::string Recompressed(const std::string& source) {
  TMemoryStream in, out;
  in.WriteBuffer(source.data(), static_cast<int32_t>(source.size()));
  // The target starts with 41 old bytes, so any that survive would end up in the returned string.
  // The source is passed with its position at the end, so the conversion cannot rely on the caller
  // rewinding it.
  out.WriteBuffer("old contents that are longer than nothing", 41);
  RecompressScanToJpeg(in, out);
  EXPECT_EQ(out.Position(), 0);
  return std::string(out.Memory(), static_cast<size_t>(out.Size()));
}

TEST(ImageFiles, FormatsAreToldByTheirFirstBytes) {
  TempDir dir;
  struct Case {
    const char* file;
    std::string bytes;
    TImageFormat format;
    bool convertible;
  };
  // Several extensions contradict the content: scan.png holds a JPEG. Unknown content still counts
  // as convertible, while PNG and TIFF do not. "BMP is a format" passes as a bitmap on its first
  // letters, and random.jpg stays unknown because FF D8 FF begins at offset 4. The TIFF strings
  // give their length, 8, to keep the embedded zeros.
  const Case cases[] = {
      {"scan.png", EncodeJpeg(Picture(8, 8), 75), ifJPEG, true},
      {"scan.jpg", QtEncoded("PNG", 8, 8), ifPNG, false},
      {"scan.bmp", QtEncoded("BMP", 8, 8), ifBMP, true},
      {"intel.tif", std::string("II*\0\x08\0\0\0", 8), ifTIFF, false},
      {"motorola.tif", std::string("MM\0*\0\0\0\x08", 8), ifTIFF, false},
      {"old.gif", "GIF87a\x01\0\x01\0", ifGIF, true},
      {"new.gif", "GIF89a\x01\0\x01\0", ifGIF, true},
      {"empty.jpg", "", ifUnknown, true},
      {"cut.jpg", "\xFF\xD8", ifUnknown, true},
      {"cut.png", "\x89PNG\r\n", ifUnknown, true},
      {"text.bmp", "BMP is a format", ifBMP, true},
      {"random.jpg", "\x13\x77\xA0\x05\xFF\xD8\xFF\x00\x01", ifUnknown, true},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the probes open the file.
    std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
    EXPECT_EQ(DetectImageFileFormat(dir / c.file), c.format) << c.file;
    EXPECT_EQ(IsKnownImageFile(dir / c.file), c.format != ifUnknown) << c.file;
    EXPECT_EQ(IsConvertibleImageFile(dir / c.file), c.convertible) << c.file;
    TMemoryStream stream;
    if (!c.bytes.empty()) stream.WriteBuffer(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(IsJpegStream(stream), c.format == ifJPEG) << c.file;
    EXPECT_EQ(FindImageStreamFormat(stream), c.convertible) << c.file;
    // Writing left the position at the end, and both stream probes must leave it there.
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(c.bytes.size())) << c.file;
  }
  EXPECT_FALSE(IsKnownImageFile(dir / "missing.jpg"));
}

TEST(ImageFiles, AJpegKeepsItsQualityOthersGetTheConfiguredOne) {
  for (int quality : {50, 75, 95}) {
    const std::string out = Recompressed(EncodeJpeg(Picture(64, 48), quality));
    EXPECT_EQ(DetectImageFormat(out), ifJPEG);
    // The quality is estimated from the output, hence the tolerance of 2.
    EXPECT_NEAR(EstimateJpegQuality(out), quality, 2) << quality;
    EXPECT_EQ(DecodeJpeg(out).Width, 64);
  }
  const uint8_t saved = cnf_var_ScanJPEGQuality;
  cnf_var_ScanJPEGQuality = 40;
  // PNG is converted here although the convertible probes answer false for it.
  for (const char* format : {"BMP", "PNG"}) {
    const std::string out = Recompressed(QtEncoded(format, 30, 20));
    EXPECT_EQ(EstimateJpegQuality(out), 40) << format;
    const RgbImage image = DecodeJpeg(out);
    EXPECT_EQ(image.Width, 30) << format;
    EXPECT_EQ(image.Height, 20) << format;
  }
  cnf_var_ScanJPEGQuality = saved;
}

TEST(ImageFiles, AnUnreadablePictureRaisesAndLeavesTheTarget) {
  for (const std::string& bad : {std::string(), std::string("GIF89a"), std::string("plain text")}) {
    TMemoryStream in, out;
    if (!bad.empty()) in.WriteBuffer(bad.data(), static_cast<int32_t>(bad.size()));
    out.WriteBuffer("kept", 4);
    EXPECT_THROW(RecompressScanToJpeg(in, out), Exception) << bad;
    // Failure must come before the target is touched: its 4 bytes remain.
    EXPECT_EQ(std::string(out.Memory(), static_cast<size_t>(out.Size())), "kept");
  }
}

// Every cut and every flipped byte of each format either converts or
// raises; the sanitizers catch any read beyond the bytes.
TEST(ImageFiles, DamagedPicturesNeverCrash) {
  for (const std::string& good :
       {EncodeJpeg(Picture(8, 8), 75), QtEncoded("PNG", 6, 5), QtEncoded("BMP", 6, 5)}) {
    ForEachDamagedCopy(good, {0xFF}, [](const std::string& bytes) {
      // Only Exception is an accepted failure; another type would escape and fail the test. Copies
      // that still convert must yield a JPEG.
      try {
        const std::string out = Recompressed(bytes);
        EXPECT_EQ(DetectImageFormat(out), ifJPEG);
      } catch (const Exception&) {
      }
    });
  }
}

}  // namespace
