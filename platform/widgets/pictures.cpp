/*
 * Decodes image bytes into a picture, encodes them back and shows the result in a label. Loads
 * from a file, a stream or the stored "Data" decode first and then call SetImage, so bytes that
 * fail to decode raise while the old image is still in place. SetImage fires OnChange, which
 * TImage binds to redrawing its label. Saving encodes the whole image in memory before a file or
 * stream is written.
 */
#include "platform/widgets/pictures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <cstring>

#include "platform/classes/filer.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/stream.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

namespace {

const char kNotAPicture[] = "Данные не являются рисунком известного формата";

// Qt picks the format from the bytes themselves, not from a name. Empty input counts as a failure
// and raises, so a caller for whom "no bytes" means "no picture" has to test for that first, as
// ReadData does.
QImage Decode(const std::string& bytes) {
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                          static_cast<int>(bytes.size())))
    throw EInvalidGraphic(kNotAPicture);
  return image;
}

std::string Encode(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) throw EInvalidGraphic("Рисунок не удалось записать");
  return out.toStdString();
}

std::string ReadRest(TStream& stream) {
  int64_t left = stream.Size() - stream.Position();
  // The upper bound keeps the int32_t and int casts here and in Decode exact; a position past the
  // end gives a negative count.
  if (left < 0 || left > INT32_MAX) throw EInvalidGraphic(kNotAPicture);
  std::string bytes(static_cast<size_t>(left), '\0');
  if (left > 0) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(left));
  return bytes;
}

// A bitmap's own "Data": the count of the rest, then "BM".
bool IsBitmapData(TStream& stream) {
  const int64_t start = stream.Position();
  char head[6];
  // With 1000 bytes left the count must be 996, the four count bytes not being part of it. The
  // size test comes first, so a stream with fewer than six bytes left is not read at all.
  const bool bitmap = stream.Size() - start >= 6 && stream.Read(head, 6) == 6 &&
                      DecodeFixed32(head) == static_cast<uint64_t>(stream.Size() - start - 4) &&
                      head[4] == 'B' && head[5] == 'M';
  // Rewinds whatever the answer, because ReadData parses either form from this same start.
  stream.SetPosition(start);
  return bitmap;
}

}  // namespace

void TPicture::SetImage(const QImage& Value) {
  image_ = Value;
  Changed();
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TPicture::LoadFromStream(TStream& Stream) { SetImage(Decode(ReadRest(Stream))); }

void TPicture::SaveToFile(const std::string& FileName) const {
  // Lower case matches Qt's format list: "scan.old.JPG" gives "jpg", the part after the last dot.
  QByteArray suffix = QFileInfo(ToQString(FileName)).suffix().toLower().toLatin1();
  bool known = !suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix);
  std::string bytes = Encode(image_, known ? suffix.constData() : "PNG");
  int err = os::ReplaceFile(*os::CurrentFileSystem(), FileName, bytes.data(), bytes.size());
  if (err != 0)
    throw EInvalidGraphic("Рисунок не записан в файл " + FileName + ": " + os::ErrorText(err));
}

void TPicture::SaveToStream(TStream& Stream) const {
  std::string bytes = Encode(image_, "PNG");
  Stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TPicture::ReadData(TStream* Stream) {
  if (IsBitmapData(*Stream)) {
    Stream->Seek(4, soCurrent);
    SetImage(Decode(ReadRest(*Stream)));
    return;
  }
  uint8_t nameLength = 0;
  if (Stream->Read(&nameLength, 1) != 1) throw EInvalidGraphic(kNotAPicture);
  std::string className(nameLength, '\0');
  if (nameLength > 0 && Stream->Read(className.data(), nameLength) != nameLength)
    throw EInvalidGraphic(kNotAPicture);
  std::string bytes;
  if (SameText(className, "TBitmap") || SameText(className, "TJPEGImage")) {
    uint8_t size[4];
    if (Stream->Read(size, 4) != 4) throw EInvalidGraphic(kNotAPicture);
    // Bytes 36 04 00 00 (hex) give 0x436, that is 1078. The top byte is widened before its shift,
    // since 0x80 and above would not fit a signed int.
    uint32_t count = size[0] | (size[1] << 8) | (size[2] << 16) | (uint32_t(size[3]) << 24);
    // Checked before the resize, so a damaged count cannot ask for gigabytes of memory.
    if (count > Stream->Size() - Stream->Position()) throw EInvalidGraphic(kNotAPicture);
    bytes.resize(count);
    if (count > 0) Stream->ReadBuffer(bytes.data(), static_cast<int32_t>(count));
  } else {
    bytes = ReadRest(*Stream);
  }
  // A stored form without image bytes clears the picture instead of raising.
  SetImage(bytes.empty() ? QImage() : Decode(bytes));
}

void TPicture::WriteData(TStream* Stream) {
  static const char kClass[] = "TPngImage";
  // Nine: the terminating zero is not stored. No byte count follows the name, so ReadData takes
  // everything up to the end as the PNG.
  uint8_t length = sizeof(kClass) - 1;
  Stream->WriteBuffer(&length, 1);
  Stream->WriteBuffer(kClass, length);
  SaveToStream(*Stream);
}

void TPicture::DefineProperties(TFiler* Filer) {
  // The last argument keeps an empty picture from writing any "Data"; Encode would raise on a null
  // image.
  Filer->DefineBinaryProperty("Data", TStreamProc::Bind<&TPicture::ReadData>(this),
                              TStreamProc::Bind<&TPicture::WriteData>(this), !Empty());
}

void TPicture::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPicture*>(Source)) {
    SetImage(p->image_);
    return;
  }
  TPersistent::Assign(Source);
}

TImage::TImage(TComponent* AOwner)
    : TControl(AOwner, new QLabel), label_(WidgetAs<QLabel>()), picture_(MakeOwned<TPicture>()) {
  // Changes made directly on Picture(), such as LoadFromFile, therefore redraw the label too.
  picture_->OnChange = TNotifyEvent::Bind<&TImage::PictureChanged>(this);
}

void TImage::SetStretch(bool Value) {
  stretch_ = Value;
  Show();
}

void TImage::SetCenter(bool Value) {
  center_ = Value;
  Show();
}

void TImage::Show() {
  label_->setAlignment(center_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  const QImage& image = picture_->Image();
  if (image.isNull()) {
    label_->setPixmap(QPixmap());
    return;
  }
  // Scaling starts from the full image each time, so repeated resizing does not add up losses.
  // Proportions are not kept: 200x100 in a 50x50 control becomes 50x50.
  label_->setPixmap(QPixmap::fromImage(
      stretch_ ? image.scaled(Width(), Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               : image));
}

KALO_PUBLISHED(TImage) {
  p.Property("Picture", &TImage::Picture, &TImage::SetPicture);
  p.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(0);
  p.Property("Center", &TImage::Center, &TImage::SetCenter).Default(0);
}

KALO_WIDGET_CLASS(TImage);
