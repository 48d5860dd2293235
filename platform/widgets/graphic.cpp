/*
 * Turns encoded picture bytes into a QImage and lets bitmaps be copied, scaled and converted.
 * Stream input is read into a string and handed to the subclass's LoadFromBytes, which picks the
 * format and ends in Decode. Decode throws on bad data with the picture already emptied.
 */
#include "platform/widgets/graphic.h"

#include <QByteArray>
#include <QColor>
#include <algorithm>

void TGraphic::LoadFromStream(TStream& Stream) {
  int64_t left = Stream.Size() - Stream.Position();
  std::string bytes;
  if (left > 0) {
    bytes.resize(static_cast<size_t>(left));
    // Trims the buffer to the count Read returns, so a short read leaves no zero padding.
    bytes.resize(static_cast<size_t>(Stream.Read(bytes.data(), static_cast<int32_t>(left))));
  }
  LoadFromBytes(bytes);
}

void TGraphic::Decode(const std::string& Bytes, const char* Format) {
  image_ = QImage();
  QImage decoded;
  // Qt's readers check every length against the data and refuse images over
  // their allocation limit, so damaged or hostile files end here.
  if (Bytes.empty() || !decoded.loadFromData(reinterpret_cast<const uchar*>(Bytes.data()),
                                             static_cast<int>(Bytes.size()), Format)) {
    throw EInvalidGraphic(std::string("Некорректные данные изображения ") + Format);
  }
  image_ = std::move(decoded);
}

void TBitmap::LoadFromBytes(const std::string& Bytes) { Decode(Bytes, "BMP"); }

void TBitmap::Assign(TPersistent* Source) {
  if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
    // Only the pixels are taken; transparent_ keeps its value.
    image_ = graphic->Image();
    return;
  }
  TGraphic::Assign(Source);
}

TColor TBitmap::Pixel(int32_t X, int32_t Y) const {
  if (!image_.valid(X, Y)) return clNone;
  return FromQColor(QColor(image_.pixel(X, Y)));
}

void TBitmap::Stretch(int32_t Width, int32_t Height) {
  if (image_.isNull()) return;
  image_ = image_.scaled(std::max(Width, 1), std::max(Height, 1), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
}

void TBitmap::SetPixelFormat24() {
  if (!image_.isNull() && !Is24Bit()) image_ = image_.convertToFormat(QImage::Format_RGB888);
}

void TEncodedGraphic::LoadEncoded(const std::string& Bytes, const char* Format) {
  // Cleared before Decode and refilled after it, so a throw leaves both bytes and picture empty.
  data_.clear();
  Decode(Bytes, Format);
  data_ = Bytes;
}
