/*
 * Checks that pictures are recognised by their leading bytes, that damaged files raise a format
 * error, and that a picture is fitted into a box in proportion. The file and stream tests encode a
 * small picture, hand it over as a stream or under a misleading name in a temporary directory, and
 * compare the class and size that come back. For the stream readers, null means no picture,
 * whereas bytes of no known format make ReadJpegOrBitmap raise. The scaling test is plain
 * arithmetic over a table.
 */
#include "lib/images/img_utils.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "tests/lib/render/print_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using ImgUtilsTest = PrintTest;

TEST_F(ImgUtilsTest, SignaturesAreReadFromTheStartAndTheStreamIsRewound) {
  auto png = StreamOf(EncodedPicture("PNG", 2, 2, Qt::red));
  // Byte 5 lies inside the picture, so CheckPNG can succeed only by going back to the start;
  // afterwards the position is 0, not the 5 it came with.
  png->SetPosition(5);
  EXPECT_TRUE(CheckPNG(png.get()));
  EXPECT_EQ(0, png->Position());
  EXPECT_FALSE(CheckBitmap(png.get()));
  auto bmp = StreamOf(EncodedPicture("BMP", 2, 2, Qt::red));
  EXPECT_TRUE(CheckBitmap(bmp.get()));
  EXPECT_FALSE(CheckPNG(bmp.get()));
  // One byte is too short for either signature, even though it is the first byte of a bitmap's BM.
  auto shortStream = StreamOf("B");
  EXPECT_FALSE(CheckBitmap(shortStream.get()));
  EXPECT_FALSE(CheckPNG(shortStream.get()));
  EXPECT_FALSE(CheckBitmap(nullptr));
  EXPECT_FALSE(CheckPNG(nullptr));
}

TEST_F(ImgUtilsTest, FilesOpenByTheirBytesNotTheirNames) {
  TempDir dir;
  testsupport::WriteFile(dir / "photo.jpg", EncodedPicture("PNG", 3, 2, Qt::blue));
  testsupport::WriteFile(dir / "scan.png", EncodedPicture("JPEG", 4, 5, Qt::green));
  testsupport::WriteFile(dir / "plan.dat", EncodedPicture("BMP", 6, 1, Qt::red));

  Owned<TGraphic> png = OpenGraphic(dir / "photo.jpg");
  ASSERT_TRUE(png->InheritsFrom(TPNGImage::StaticClass()));
  EXPECT_EQ(3, png->Width());
  EXPECT_EQ(2, png->Height());
  // The PNG object must hold the file's bytes unchanged. The cast relies on the ASSERT above,
  // which leaves the test if another class came back.
  EXPECT_EQ(testsupport::ReadFile(dir / "photo.jpg"), static_cast<TPNGImage*>(png.get())->Data());

  Owned<TGraphic> jpeg = OpenGraphic(dir / "scan.png");
  EXPECT_TRUE(jpeg->InheritsFrom(TJPEGImage::StaticClass()));
  EXPECT_EQ(4, jpeg->Width());

  Owned<TGraphic> bmp = OpenGraphic(dir / "plan.dat");
  EXPECT_TRUE(bmp->InheritsFrom(TBitmap::StaticClass()));
  EXPECT_EQ(6, bmp->Width());

  Owned<TBitmap> fromJpeg = OpenBitmap(dir / "scan.png");
  EXPECT_EQ(5, fromJpeg->Height());
}

TEST_F(ImgUtilsTest, DamagedOrForeignFilesRaiseTheFormatErrorWithTheName) {
  TempDir dir;
  std::string png = EncodedPicture("PNG", 8, 8, Qt::red);
  std::string jpeg = EncodedPicture("JPEG", 8, 8, Qt::red);
  std::string bmp = EncodedPicture("BMP", 8, 8, Qt::red);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"notes.jpg", "Гость: Иванов"},
      {"empty.png", ""},
      {"cut.png", png.substr(0, png.size() / 2)},
      {"cut.jpg", jpeg.substr(0, 20)},
      {"cut.bmp", bmp.substr(0, 30)},
      {"signature.png", png.substr(0, 8)},
      {"header.bmp", "BM" + std::string(60, '\xFF')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFile(dir / c.name, c.bytes);
    try {
      OpenGraphic(dir / c.name);
      // Reached only when a damaged file opens without an error; ADD_FAILURE is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EError& e) {
      EXPECT_EQ("Некорректный формат графического файла: \"" + (dir / c.name) + "\"", e.Message());
    }
  }
  EXPECT_THROW(OpenGraphic(dir / "missing.png"), EFOpenError);
}

TEST_F(ImgUtilsTest, JpegOrBitmapGivesTwentyFourBitPixels) {
  EXPECT_EQ(nullptr, ReadJpegOrBitmap(nullptr));
  auto empty = StreamOf("");
  EXPECT_EQ(nullptr, ReadJpegOrBitmap(empty.get()));
  for (const char* format : {"JPEG", "BMP"}) {
    auto stream = StreamOf(EncodedPicture(format, 7, 3, Qt::yellow));
    Owned<TBitmap> bitmap = ReadJpegOrBitmap(stream.get());
    ASSERT_NE(nullptr, bitmap);
    EXPECT_TRUE(bitmap->Is24Bit());
    EXPECT_EQ(7, bitmap->Width());
  }
  auto junk = StreamOf("not a picture");
  EXPECT_THROW(ReadJpegOrBitmap(junk.get()), EInvalidGraphic);
}

TEST(MaxScaleRectTest, FitsKeepingProportions) {
  struct Case {
    TRect box;
    int w, h;
    bool noEnlarge;
    TRect expected;
  } cases[] = {
      {{0, 0, 200, 200}, 100, 50, false, {0, 50, 200, 150}},
      {{0, 0, 200, 200}, 100, 50, true, {50, 75, 150, 125}},
      {{10, 20, 110, 220}, 50, 100, false, {10, 20, 110, 220}},
      {{0, 0, 300, 100}, 100, 100, false, {100, 0, 200, 100}},
      // A degenerate box counts as one unit wide.
      {{5, 0, 5, 100}, 10, 10, false, {5, 49, 6, 50}},
      {{0, 0, 100, 100}, 0, 0, false, {0, 0, 100, 100}},
  };
  // In the first case 100x50 doubles to 200x100 and is centred with (200 - 100) / 2 = 50 above it;
  // with noEnlarge it stays 100x50, at 50 and 75. A picture of 0 by 0 gets the whole box.
  for (const Case& c : cases) {
    TRect out = MaxScaleRect(c.box, c.w, c.h, c.noEnlarge);
    EXPECT_EQ(c.expected.Left, out.Left);
    EXPECT_EQ(c.expected.Top, out.Top);
    EXPECT_EQ(c.expected.Right, out.Right);
    EXPECT_EQ(c.expected.Bottom, out.Bottom);
  }
}

}  // namespace
