#include "guestdomain/scans/scans_packer.h"

#include <gtest/gtest.h>

#include "core/sys/files.h"
#include "guestdomain/scans/scan_codecs.h"
#include "platform/classes/memory_stream.h"
#include "tests/guestdomain/scans/scan_pictures.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/cnf_hnd.h"

namespace {

using scantest::DocumentPage;

class ScansPackerTest : public ::testing::Test {
 protected:
  ScansPackerTest() : saved_(cnf_var_ScanJPEGQuality) { cnf_var_ScanJPEGQuality = 65; }
  ~ScansPackerTest() override { cnf_var_ScanJPEGQuality = saved_; }

  TScannedImagesPacker Packer(int64_t total, int64_t each, int32_t pages) {
    return TScannedImagesPacker(nullptr, "Упаковка", dir_.path(), "p", total, each, pages);
  }
  // A scan file `name` in the folder.
  TScannedImageTempFile Scan(int32_t no, int32_t format, const std::string& name,
                             const std::string& bytes) {
    WriteScanFile(dir_ / name, bytes);
    return TScannedImageTempFile(no, format, dir_ / name);
  }

  TempDir dir_;
  uint8_t saved_;
};

TEST_F(ScansPackerTest, ErrorEntriesAreJoinedBySemicolonsWithTheirSeparatorsBlanked) {
  TScannedImagesPacker packer = Packer(1, 1, 1);
  packer.AddError("Скан №1; файл a:b\r\nстрока*2>3");
  packer.AddError("второй");
  EXPECT_EQ(packer.Errors, "Скан №1  файл a b  строка 2 3;второй");
}

TEST_F(ScansPackerTest, AJpegWithinTheLimitIsKeptByteForByte) {
  const std::string jpeg = EncodeJpeg(DocumentPage(300, 400, 1), 90);
  TScannedImagesPacker packer = Packer(static_cast<int64_t>(jpeg.size()), 1, 10);
  packer.AddScan(Scan(7, kScanFormatJPEG, "7.dat", jpeg));
  packer.Execute();
  EXPECT_EQ(packer.Errors, "");
  ASSERT_EQ(packer.Files.size(), 1u);
  EXPECT_EQ(ReadScanFile(packer.Files[0]->FileName), jpeg);
  EXPECT_EQ(packer.Files[0]->Format, kScanFormatJPEG);
}

TEST_F(ScansPackerTest, PicturesShrinkToTheLimitButNeverBelowFiveHundredPixels) {
  const RgbImage original = DocumentPage(1200, 1600, 2, 90);
  const std::string source = EncodeJpeg(original, 90);
  // The smallest picture allowed at the second quality step fits just so,
  // so the steps must go all the way down to the floor.
  const RgbImage floor = ShrinkImage(original, 1200.0 / 500);
  const int64_t limit = static_cast<int64_t>(EncodeJpeg(floor, 45).size()) + 1;
  TScannedImagesPacker packer = Packer(limit, limit, 1);
  TMemoryStream in, out;
  in.WriteBuffer(source.data(), static_cast<int32_t>(source.size()));
  EXPECT_EQ(packer.DoAdjustJPEGSize(in, out, limit), 45);
  std::string bytes(static_cast<size_t>(out.Size()), '\0');
  out.SetPosition(0);
  out.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_LT(static_cast<int64_t>(bytes.size()), limit);
  const RgbImage result = DecodeJpeg(bytes);
  EXPECT_EQ(result.Width, 500);
  EXPECT_EQ(result.Height, 667);

  TMemoryStream again;
  EXPECT_THROW(packer.DoAdjustJPEGSize(in, again, limit / 3), EImageProcessCannotResample);

  packer.AddScan(Scan(12, kScanFormatJPEG, "12.dat", source));
  packer.MaxTotalSize = limit / 3;
  packer.Execute();
  EXPECT_NE(packer.Errors.find("Скан №12 не удаётся сжать до размера"), std::string::npos)
      << packer.Errors;
  EXPECT_EQ(packer.Errors.find(':'), std::string::npos) << "stored without its separators";
}

// Pages keep their resolution through the merge and the size limit.
TEST_F(ScansPackerTest, TwelveScansGiveOneMergedTiffOfTenPagesAndTwoLimitedJpegs) {
  TScannedImagesPacker packer = Packer(700000, 128000, 10);
  for (int i = 0; i < 12; ++i) {
    RgbImage page = DocumentPage(900, 1200, static_cast<uint32_t>(i), 60);
    page.XDpi = page.YDpi = 200;
    if (i == 3) {
      packer.AddScan(Scan(i, kScanFormatPNG, "s3.dat", scantest::Png(page)));
    } else {
      packer.AddScan(
          Scan(i, kScanFormatJPEG, "s" + std::to_string(i) + ".dat", EncodeJpeg(page, 92)));
    }
  }
  packer.Execute();
  EXPECT_EQ(packer.Errors, "");
  ASSERT_EQ(packer.Files.size(), 3u);
  EXPECT_EQ(packer.Files[0]->Format, kScanFormatTIFF);
  EXPECT_EQ(packer.Files[0]->FileName, dir_ / "presult.tif");
  const std::string tiff = ReadScanFile(packer.Files[0]->FileName);
  EXPECT_LE(tiff.size(), 700000u);
  TTiffPages pages(tiff);
  EXPECT_EQ(pages.Count(), 10);
  // Every page keeps its size on paper (4.5 x 6 inches), shrunk or not; the
  // PNG page named no resolution and names none.
  const auto onPaper = [](const RgbImage& Page) {
    EXPECT_GT(Page.XDpi, 0);
    EXPECT_EQ(Page.XDpi, Page.YDpi);
    if (Page.XDpi > 0) EXPECT_NEAR(static_cast<double>(Page.Width) / Page.XDpi, 4.5, 0.05);
  };
  for (int i = 0; i < pages.Count(); ++i) {
    SCOPED_TRACE(i);
    if (i == 3) {
      EXPECT_EQ(pages.Page(i).XDpi, 0);
    } else {
      onPaper(pages.Page(i));
    }
  }
  for (int i : {1, 2}) {
    EXPECT_EQ(packer.Files[i]->ScanNo, 9 + i);
    EXPECT_EQ(packer.Files[i]->Format, kScanFormatJPEG);
    EXPECT_LE(ScanFileSize(packer.Files[i]->FileName), 128000);
    onPaper(DecodeJpeg(ReadScanFile(packer.Files[i]->FileName)));
  }
  EXPECT_FALSE(SFileExistsE(dir_ / "s1.dat")) << "merged pages are deleted";
}

TEST_F(ScansPackerTest, DamagedScansBecomeErrorEntries) {
  const std::string jpeg = EncodeJpeg(DocumentPage(400, 300, 4), 90);
  const std::string png = scantest::Png(DocumentPage(400, 300, 5));
  const struct {
    int32_t format;
    std::string bytes;
    const char* error;
  } cases[] = {
      {kScanFormatUnknown, "мусор", "Формат скана №1 в файле"},
      {kScanFormatJPEG, jpeg.substr(0, 120), "Скан №1 не удаётся сжать"},
      {kScanFormatPNG, png.substr(0, 60), "Ошибка конвертации скана №1"},
      {kScanFormatTIFF, std::string("II*\0\x08\0\0\0\x30\0", 10), "Ошибка конвертации скана №1"},
      {kScanFormatBMP, "BM\x10", "Не удаётся сконвертировать скан №1"},
  };
  for (const auto& c : cases) {
    TScannedImagesPacker packer = Packer(4, 4, 10);
    packer.AddScan(Scan(1, c.format, "1.dat", c.bytes));
    packer.Execute();
    EXPECT_NE(packer.Errors.find(c.error), std::string::npos) << c.error << ": " << packer.Errors;
  }
}

}  // namespace
