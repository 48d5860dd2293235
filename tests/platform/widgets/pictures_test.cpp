/*
 * Builds stored picture data byte by byte from one small sample, feeds it to TPicture and to forms
 * that hold pictures, and checks what comes out. Bytes encodes the sample, Data or GlyphData wraps
 * it in the stored layout, and StreamOf or Hex turns that into a stream or into the hexadecimal
 * text of a form. Since the layout is put together here by hand, reading is tested against
 * something other than TPicture's own writer.
 */
#include "platform/widgets/pictures.h"

#include <QBuffer>
#include <QLabel>
#include <filesystem>

#include "platform/classes/filer.h"
#include "platform/widgets/buttons.h"
#include "tests/support/temp_dir.h"
#include "widgets_fixture.h"

namespace {

// A 16 x 8 picture, red on the left, white on the right (blocks big enough
// for JPEG to keep the colours).
QImage Sample() {
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  return image;
}

std::string Bytes(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out.toStdString();
}

// The stored "Data": class name as a short string, then (sized) the bytes.
std::string Data(const std::string& className, const std::string& bytes, bool sized) {
  // For TBitmap with a count, byte 0 is 7, bytes 1 to 7 are the name, bytes 8 to 11 hold the count
  // with its low byte first, and the picture starts at 12. The single length byte limits a name to
  // 255 characters.
  std::string out(1, static_cast<char>(className.size()));
  out += className;
  if (sized) {
    uint32_t n = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  return out + bytes;
}

// A bitmap's own "Data": sized, without a class name.
std::string GlyphData(const std::string& bmp) { return Data("", bmp, true).substr(1); }

// Rewinds after writing, so that reading starts at the first byte. An empty string gives a stream
// of size zero.
Owned<TMemoryStream> StreamOf(const std::string& bytes) {
  auto s = MakeOwned<TMemoryStream>();
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s->SetPosition(0);
  return s;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned, since with a signed char the bytes from 0x80 up would index the digits
  // negatively.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

class PicturesTest : public WidgetsTest {};

TEST_F(PicturesTest, StoredPictureDataOfEachClassReads) {
  struct Case {
    const char* className;
    const char* format;
    bool sized;
  } cases[] = {{"TBitmap", "BMP", true},
               {"TJPEGImage", "JPG", true},
               {"TPngImage", "PNG", false},
               {"TPNGObject", "PNG", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    TPicture picture;
    auto s = StreamOf(Data(c.className, Bytes(Sample(), c.format), c.sized));
    picture.ReadData(s.get());
    EXPECT_EQ((std::pair{picture.Width(), picture.Height()}), (std::pair{16, 8}));
    // JPEG loses detail, so the red corner is held to limits instead of an exact colour.
    QRgb corner = picture.Image().pixel(0, 0);
    EXPECT_GT(qRed(corner), 200);
    EXPECT_LT(qGreen(corner), 60);
  }
  // A count of zero is a valid empty picture, not damage.
  TPicture empty;
  auto s = StreamOf(Data("TBitmap", "", true));
  empty.ReadData(s.get());
  EXPECT_TRUE(empty.Empty());

  // A button's glyph as the designer stores it: the bitmap's own sized data.
  TPicture glyph;
  auto g = StreamOf(GlyphData(Bytes(Sample(), "BMP")));
  glyph.ReadData(g.get());
  EXPECT_EQ((std::pair{glyph.Width(), glyph.Height()}), (std::pair{16, 8}));
  EXPECT_EQ(glyph.Image().pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(PicturesTest, PicturesAreWrittenAsPng) {
  TPicture picture;
  picture.SetImage(Sample());
  auto out = MakeOwned<TMemoryStream>();
  picture.WriteData(out.get());
  std::string bytes(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size()));
  // One length byte, nine letters and four bytes of the PNG signature make 14. No count stands
  // between the name and the picture.
  EXPECT_EQ(bytes.substr(0, 14), std::string("\x09TPngImage\x89PNG", 14));
  EXPECT_EQ(bytes, Data("TPngImage", Bytes(Sample(), "PNG"), false));
}

// Damaged data: cut anywhere, a count beyond the data, bytes of no picture.
// The error is the picture's, and the picture stays as it was.
TEST_F(PicturesTest, DamagedDataFailsAndLeavesThePicture) {
  std::string good = Data("TBitmap", Bytes(Sample(), "BMP"), true);
  std::vector<std::string> damaged;
  // Cut 0 leaves nothing and cut 7 loses the last letter of the name; from 14 on, name and count
  // are whole but the picture runs short.
  for (size_t cut = 0; cut < good.size(); cut += 7) damaged.push_back(good.substr(0, cut));
  damaged.push_back(good.substr(0, good.size() - 1));
  std::string huge = good;
  // Position 11 follows the length byte, seven letters and three lower count bytes. The count now
  // claims over two billion bytes.
  huge[11] = '\x7F';  // the count's high byte
  damaged.push_back(huge);
  damaged.push_back(Data("TPngImage", std::string(40, 'x'), false));
  // A name length of 255 with only four letters behind it.
  damaged.push_back(std::string("\xFF", 1) + "TBit");
  const std::string glyph = GlyphData(Bytes(Sample(), "BMP"));
  // Starts at 6: the four count bytes and two bytes of the picture.
  for (size_t cut = 6; cut < glyph.size(); cut += 29) damaged.push_back(glyph.substr(0, cut));
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(std::to_string(bytes.size()) + " of " + std::to_string(good.size()));
    TPicture picture;
    // None of the inputs holds this blue pixel. Finding it unchanged means a failed ReadData has
    // not replaced the picture, not even in part.
    QImage before(1, 1, QImage::Format_RGB32);
    before.fill(Qt::blue);
    picture.SetImage(before);
    auto s = StreamOf(bytes);
    EXPECT_THROW(picture.ReadData(s.get()), EInvalidGraphic);
    EXPECT_EQ(picture.Image(), before);
  }
}

TEST_F(PicturesTest, AButtonGlyphFromAStoredFormReads) {
  std::string form =
      "object frmGlyph: TForm\n"
      "  object btnOk: TBitBtn\n"
      "    Glyph.Data = {" +
      Hex(GlyphData(Bytes(Sample(), "BMP"))) +
      "}\n"
      "  end\n"
      "end\n";
  auto stream = FormStream(form);
  Owned<TCustomForm> loaded(LoadForm(*stream));
  EXPECT_EQ(Find<TBitBtn>(loaded.get(), "btnOk")->Glyph()->Width(), 16);
}

TEST_F(PicturesTest, AnImageFromAStoredFormShowsItsPicture) {
  std::string form =
      "object frmPhoto: TForm\n"
      "  ClientHeight = 100\n"
      "  ClientWidth = 100\n"
      "  object imPhoto: TImage\n"
      "    Width = 30\n"
      "    Height = 20\n"
      "    Stretch = True\n"
      "    Picture.Data = {" +
      Hex(Data("TBitmap", Bytes(Sample(), "BMP"), true)) +
      "}\n"
      "  end\n"
      "end\n";
  auto stream = FormStream(form);
  Owned<TCustomForm> loaded(LoadForm(*stream));
  auto* image = Find<TImage>(loaded.get(), "imPhoto");
  EXPECT_EQ(image->Picture()->Width(), 16);
  // Stretch affects only what the label shows: the pixmap takes the control's 30 by 20 while the
  // picture keeps its width of 16.
  QPixmap shown = static_cast<QLabel*>(image->Widget())->pixmap();
  EXPECT_EQ(shown.size(), QSize(30, 20));

  // Written back and read again; to a file and back.
  auto copy = MakeOwned<TMemoryStream>();
  WriteComponentToStream(copy.get(), loaded.get());
  copy->SetPosition(0);
  Owned<TCustomForm> again(LoadForm(*copy));
  // The exact colour can be expected because pictures are written as PNG, which is lossless.
  EXPECT_EQ(Find<TImage>(again.get(), "imPhoto")->Picture()->Image().pixel(0, 0), qRgb(255, 0, 0));
  TempDir dir;
  std::string path = dir / "picture.png";
  image->Picture()->SaveToFile(path);
  TPicture fromFile;
  fromFile.LoadFromFile(path);
  EXPECT_EQ((std::pair{fromFile.Width(), fromFile.Height()}), (std::pair{16, 8}));
}
