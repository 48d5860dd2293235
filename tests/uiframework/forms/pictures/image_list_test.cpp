#include "uiframework/forms/pictures/image_list.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <string>

#include "core/bus/bus.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/pictures/resource_pictures.h"

namespace {

// A module of the test's own, registered after the libraries' modules.
constexpr TModuleHandle kLaterModule = 0x7E570001;

// A 2 x 2 24-bit BMP laid out by hand: the 14-byte file header, the 40-byte
// info header, then the rows bottom-up, each padded to four bytes. Top row:
// red, green; bottom row: blue, white.
std::string HandBmp() {
  std::string b("BM", 2);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  u32(14 + 40 + 16);  // file size
  u32(0);             // reserved
  u32(14 + 40);       // pixel offset
  u32(40);            // info header size
  u32(2);             // width
  u32(2);             // height (positive: bottom-up)
  u16(1);             // planes
  u16(24);            // bits per pixel
  u32(0);             // no compression
  u32(16);            // pixel bytes
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  // Bottom row (B, G, R per pixel): blue, white, two bytes of padding.
  b += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
  // Top row: red, green, padding.
  b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  return b;
}

// The same picture as a PNG from Qt's writer.
std::string PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// 16 x 16 fuchsia with a green bottom-left quarter.
std::string HandPng() {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 255));
  for (int y = 8; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) image.setPixel(x, y, qRgb(0, 128, 0));
  }
  return PngOf(image);
}

bool Transparent(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) == 0; }

}  // namespace

class ImageListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    RegisterModuleResource(kLaterModule, RT_RCDATA, "im_TestPng", HandPng());
    RegisterModuleResource(kLaterModule, RT_BITMAP, "im_TestBmp", HandBmp());
  }
  void TearDown() override {
    for (const char* type : {RT_RCDATA, RT_BITMAP}) {
      for (const char* name : {"im_TestPng", "im_TestBmp", "im_Damaged"}) {
        RemoveModuleResource(kLaterModule, type, name);
      }
    }
  }

 public:
  void Count(TObject*) { ++changes_; }

 protected:
  int changes_ = 0;
};

TEST_F(ImageListTest, PicturesAreFoundByNameInTheLoadedModules) {
  // Pictures the framework's library carries: a bitmap resource, raw PNG
  // and raw BMP data; the names are found without regard to case.
  struct Case {
    const char* name;
    TColor corner, inside;
    int x, y;
  } cases[] = {{"im_ThreeLines", clFuchsia, clBlack, 3, 4},
               {"IM_CLOSE", clFuchsia, 0x0000C0, 4, 4},
               {"im_Ellipsis", clFuchsia, clBlack, 3, 10},
               // Only the test's later module has these two.
               {"im_TestBmp", clRed, clWhite, 1, 1},
               {"im_TestPng", clFuchsia, clGreen, 0, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<TBitmap> bitmap = LoadBitMap(c.name);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Pixel(0, 0), c.corner);
    EXPECT_EQ(bitmap->Pixel(c.x, c.y), c.inside);
  }
  Owned<TBitmap> hand = LoadBitMap("im_TestBmp");
  EXPECT_EQ(hand->Width(), 2);
  EXPECT_EQ(hand->Pixel(1, 0), 0x00FF00);
  EXPECT_EQ(hand->Pixel(0, 1), clBlue);

  // A missing name: nil, or false with the caller's bitmap emptied.
  EXPECT_FALSE(LoadBitMap("im_NoSuchPicture"));
  TBitmap given;
  ASSERT_TRUE(LoadBitMap("im_ThreeLines", given));
  EXPECT_EQ(given.Width(), 16);
  EXPECT_FALSE(LoadBitMap("im_NoSuchPicture", given));
  EXPECT_TRUE(given.Empty());
}

TEST_F(ImageListTest, TheEmbeddedBitmapKeepsTheFileLayout) {
  std::string bytes;
  ASSERT_TRUE(FindModuleResource(FormsModule(), RT_BITMAP, "im_ThreeLines", &bytes));
  ASSERT_EQ(bytes.size(), 822u);  // 54 header bytes + 16 rows of 48
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(u32(2), 822u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(18), 16u);
  EXPECT_EQ(u32(22), 16u);
  EXPECT_EQ(uint8_t(bytes[28]), 24);
}

TEST_F(ImageListTest, AnotherPackageMayAnswerForAPicture) {
  auto answer = [](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_LoadBitMapData*>(event.Data);
    if (data->Name != "im_FromPackage") return;
    if (!data->Bitmap) data->Bitmap = new TBitmap;
    QImage image(3, 5, QImage::Format_RGB32);
    image.fill(Qt::black);
    data->Bitmap->SetImage(image);
    event.Handled = true;
  };
  TComEventHandler handler = ProcToEventHandler(+answer);
  InstallAppEventHandler(kEvLoadBitMap, handler);
  Owned<TBitmap> bitmap = LoadBitMap("im_FromPackage");
  TSImageList list;
  list.ResourceIds()->SetText("im_FromPackage\r\nim_ThreeLines");
  RemoveAppEventHandler(kEvLoadBitMap, handler);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Height(), 5);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(ImageListTest, DamagedPicturesAreRefusedAndLeftOutOfTheList) {
  const std::string bmp = HandBmp(), png = HandPng();
  std::string hugeWidth = bmp;
  hugeWidth[21] = '\x7F';  // width 0x7F000002
  std::string badCrc = png;
  badCrc[29] ^= 0x55;  // the IHDR chunk's checksum
  std::string badData = png;
  // The compressed pixels, up to the closing chunk.
  for (size_t i = badData.find("IDAT") + 4; i < badData.size() - 12; ++i) badData[i] = '\xA5';
  struct Case {
    const char* what;
    const char* type;
    std::string bytes;
  } cases[] = {{"empty raw data", RT_RCDATA, ""},
               {"two bytes of a bitmap", RT_BITMAP, bmp.substr(0, 2)},
               {"bitmap file header only", RT_BITMAP, bmp.substr(0, 14)},
               {"bitmap headers only", RT_BITMAP, bmp.substr(0, 54)},
               {"bitmap cut inside the pixels", RT_RCDATA, bmp.substr(0, 60)},
               {"bitmap of a huge width", RT_BITMAP, hugeWidth},
               {"PNG signature only", RT_RCDATA, png.substr(0, 8)},
               {"PNG cut inside its header", RT_RCDATA, png.substr(0, 20)},
               {"PNG cut before its end", RT_RCDATA, png.substr(0, png.size() - 20)},
               {"PNG with a wrong checksum", RT_RCDATA, badCrc},
               {"PNG with damaged pixels", RT_RCDATA, badData},
               {"text", RT_RCDATA, "not a picture at all"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterModuleResource(kLaterModule, c.type, "im_Damaged", c.bytes);
    try {
      Owned<TBitmap> bitmap = LoadBitMap("im_Damaged");
      // Readers may keep what they decoded of a cut picture, never more.
      if (bitmap) {
        EXPECT_LE(bitmap->Width(), 16);
      }
    } catch (const EInvalidGraphic&) {
    }
    TSImageList list;
    list.ResourceIds()->SetText("im_Damaged\r\nim_ThreeLines");
    EXPECT_GE(list.Count(), 1);
    RemoveModuleResource(kLaterModule, c.type, "im_Damaged");
  }
  // Header-only and foreign bytes are refused outright.
  RegisterModuleResource(kLaterModule, RT_RCDATA, "im_Damaged", "not a picture at all");
  EXPECT_THROW(LoadBitMap("im_Damaged"), EInvalidGraphic);
  RegisterModuleResource(kLaterModule, RT_BITMAP, "im_Damaged", bmp.substr(0, 14));
  EXPECT_THROW(CreateBitmapByResName(kLaterModule, 8, 8, "im_Damaged"), EInvalidGraphic);
}

TEST_F(ImageListTest, TheListTakesOneImagePerFoundNameWithItsTransparency) {
  TSImageList list;
  EXPECT_EQ(list.TransparentMode(), tmColor);
  EXPECT_EQ(list.TransparentColor(), clFuchsia);
  // Blank lines and missing names add no image.
  list.ResourceIds()->SetText("im_ThreeLines\r\n  \r\nim_NoSuchPicture\r\nim_TestPng\r\nim_Close");
  ASSERT_EQ(list.Count(), 3);
  QImage lines = list.Image(0), test = list.Image(1);
  EXPECT_TRUE(Transparent(lines, 0, 0));
  EXPECT_FALSE(Transparent(lines, 3, 4));
  EXPECT_EQ(QColor(lines.pixel(3, 4)), QColor(Qt::black));

  list.SetTransparentMode(tmNone);
  EXPECT_FALSE(Transparent(list.Image(0), 0, 0));

  // tmAuto: each picture's bottom-left colour (green in the test PNG, the
  // fuchsia background in the framework's).
  list.SetTransparentMode(tmAuto);
  test = list.Image(1);
  EXPECT_TRUE(Transparent(list.Image(0), 0, 0));
  EXPECT_TRUE(Transparent(test, 0, test.height() - 1));
  EXPECT_FALSE(Transparent(test, 0, 0));

  list.RegisterChanges(TNotifyEvent::Bind<&ImageListTest::Count>(this));
  list.SetTransparentColor(clBlack);  // ignored in tmAuto
  EXPECT_EQ(changes_, 0);
  list.SetTransparentMode(tmColor);  // a rebuild, told once
  EXPECT_EQ(changes_, 1);
  EXPECT_TRUE(Transparent(list.Image(0), 3, 4));  // black is the mask now
  list.SetTransparentColor(clBlack);  // no change, no rebuild
  EXPECT_EQ(changes_, 1);

  EXPECT_EQ(list.AddItem("im_Close"), 4);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(list.AddItem("im_Ellipsis"), 5);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(changes_, 2);
  list.UnRegisterChanges(TNotifyEvent::Bind<&ImageListTest::Count>(this));
}

TEST_F(ImageListTest, AssigningCopiesNamesAndRules) {
  TSImageList source;
  source.SetTransparentMode(tmNone);
  source.ResourceIds()->SetText("im_ThreeLines\r\nim_Close");
  TStringList names;
  names.SetText("im_Ellipsis\r\nim_TestBmp\r\nim_Close");

  TSImageList list;
  list.RegisterChanges(TNotifyEvent::Bind<&ImageListTest::Count>(this));
  list.SetResourceIds(&names);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(changes_, 1);

  // The cleared images, then the rebuilt ones.
  list.Assign(&source);
  EXPECT_EQ(changes_, 3);
  EXPECT_EQ(list.TransparentMode(), tmNone);
  EXPECT_EQ(list.ResourceIds()->Text(), source.ResourceIds()->Text());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_FALSE(Transparent(list.Image(0), 0, 0));

  // Inside an update the clients hear once, at the end.
  list.BeginUpdate();
  list.ResourceIds()->Add("im_Ellipsis");
  list.ResourceIds()->Delete(0);
  EXPECT_EQ(changes_, 3);
  list.EndUpdate();
  EXPECT_EQ(changes_, 4);
  EXPECT_EQ(list.Count(), 2);
  list.UnRegisterChanges(TNotifyEvent::Bind<&ImageListTest::Count>(this));
}

TEST_F(ImageListTest, ABitmapByResourceNameIsStretchedAndTransparent) {
  Owned<TBitmap> bitmap = CreateBitmapByResName(FormsModule(), 32, 24, "im_ThreeLines");
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Width(), 32);
  EXPECT_EQ(bitmap->Height(), 24);
  EXPECT_TRUE(bitmap->Transparent());
  EXPECT_EQ(bitmap->Pixel(0, 0), clFuchsia);
  // Only the module's bitmap resources count: raw data and other modules'
  // pictures are not found.
  EXPECT_FALSE(CreateBitmapByResName(FormsModule(), 16, 16, "im_Close"));
  EXPECT_FALSE(CreateBitmapByResName(FormsModule(), 16, 16, "im_TestBmp"));
}
