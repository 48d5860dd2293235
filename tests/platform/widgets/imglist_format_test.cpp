// The pictures of an image list as the form designer stores them: read into
// the list, kept byte for byte, damaged data kept without pictures.
#include "platform/widgets/imglist_format.h"

#include <QBuffer>
#include <string>

#include "platform/rtl/coding.h"
#include "platform/widgets/imglist.h"
#include "widgets_fixture.h"

namespace {

std::string Bmp(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return out.toStdString();
}

// Two 16 x 16 pictures, red and green, in a row of four; the mask (when
// asked) makes the top-left pixel of each transparent.
std::string Designed(bool masked) {
  QImage pictures(64, 16, QImage::Format_RGB32);
  pictures.fill(Qt::black);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      pictures.setPixel(x, y, qRgb(255, 0, 0));
      pictures.setPixel(16 + x, y, qRgb(0, 255, 0));
    }
  std::string out = "IL";
  PutFixed16(&out, 0x0101);
  PutFixed16(&out, 2);   // pictures
  PutFixed16(&out, 4);   // room
  PutFixed16(&out, 4);   // growth
  PutFixed16(&out, 16);  // width
  PutFixed16(&out, 16);  // height
  PutFixed32(&out, 0xFFFFFFFF);
  PutFixed16(&out, masked ? 0x0019 : 0x0018);
  out += std::string(8, '\xFF');
  out += Bmp(pictures);
  if (masked) {
    QImage mask(64, 16, QImage::Format_RGB32);
    mask.fill(Qt::black);
    mask.setPixel(0, 0, qRgb(255, 255, 255));
    mask.setPixel(16, 0, qRgb(255, 255, 255));
    out += Bmp(mask.convertToFormat(QImage::Format_Mono));
  }
  return out;
}

Owned<TMemoryStream> StreamOf(const std::string& bytes) {
  auto s = MakeOwned<TMemoryStream>();
  s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s->SetPosition(0);
  return s;
}

// A stored image list whose "Bitmap" holds `data`.
std::string StoredList(const std::string& data) {
  std::string out = "TPF0";
  out += "\x0aTImageList\x06ilMain";
  out +=
      "\x06"
      "Bitmap";
  out += static_cast<char>(TValueType::vaBinary);
  PutFixed32(&out, static_cast<uint32_t>(data.size()));
  out += data;
  return out + std::string("\x00\x00", 2);
}

std::string Written(TComponent* root) {
  auto s = MakeOwned<TMemoryStream>();
  WriteComponentToStream(s.get(), root);
  return std::string(s->Memory(), static_cast<size_t>(s->Size()));
}

class ImageListFormatTest : public WidgetsTest {};

TEST_F(ImageListFormatTest, DesignedPicturesAreReadAndKept) {
  const std::string data = Designed(true);
  TImageListData decoded;
  ASSERT_TRUE(DecodeImageListData(data, decoded));
  ASSERT_EQ(decoded.Images.size(), 2u);
  EXPECT_EQ(decoded.Images[0].pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(decoded.Images[1].pixel(5, 5), qRgb(0, 255, 0));
  EXPECT_EQ(qAlpha(decoded.Images[0].pixel(0, 0)), 0);  // masked
  EXPECT_EQ(qAlpha(decoded.Images[1].pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(decoded.Images[1].pixel(1, 0)), 255);

  auto stream = StreamOf(StoredList(data));
  Owned<TComponent> read(ReadComponentFromStream(stream.get(), nullptr));
  auto* list = As<TImageList>(read.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Image(1).pixel(8, 8), qRgb(0, 255, 0));
  // Written back byte for byte, and read again alike.
  const std::string again = Written(list);
  EXPECT_NE(again.find(data), std::string::npos);
  auto second = StreamOf(again);
  Owned<TComponent> reread(ReadComponentFromStream(second.get(), nullptr));
  EXPECT_EQ(As<TImageList>(reread.get())->Count(), 2);

  TImageListData plain;
  ASSERT_TRUE(DecodeImageListData(Designed(false), plain));
  EXPECT_EQ(qAlpha(plain.Images[0].pixel(0, 0)), 255);
}

// Damaged designer data never stops the form: it is kept, adds no picture,
// and is written back as it came.
TEST_F(ImageListFormatTest, DamagedDataIsKeptWithoutPictures) {
  const std::string good = Designed(true);
  std::vector<std::string> damaged;
  for (size_t cut = 0; cut < good.size(); cut += 37) damaged.push_back(good.substr(0, cut));
  for (size_t at : {size_t{2}, size_t{10}, size_t{12}, size_t{28}, size_t{30}, size_t{33}}) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x7F);
    damaged.push_back(bad);
  }
  std::string many = good;
  many[4] = '\x40';  // more pictures than the rows hold
  damaged.push_back(many);
  for (const std::string& data : damaged) {
    SCOPED_TRACE(data.size());
    TImageListData decoded;
    EXPECT_FALSE(DecodeImageListData(data, decoded));
    auto stream = StreamOf(StoredList(data));
    Owned<TComponent> read(ReadComponentFromStream(stream.get(), nullptr));
    auto* list = As<TImageList>(read.get());
    ASSERT_NE(list, nullptr);
    if (!data.empty()) {
      EXPECT_NE(Written(list).find(data), std::string::npos);
    }
  }
}

}  // namespace
