// Pictures of the three kinds that reports, documents and the framework's
// buttons and image lists carry: a bitmap (decoded pixels), a JPEG image and
// a PNG image (each keeps the bytes it was loaded from, so that a document
// can embed them unchanged, and the pixels decoded from them). Decoding is
// Qt's (libjpeg behind its JPEG reader); the pixels are a QImage.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

#include "platform/classes/persistent.h"
#include "platform/classes/stream.h"
#include "platform/widgets/graphics.h"

// A picture that cannot be decoded or written.
class EInvalidGraphic : public Exception {
  KALO_EXCEPTION(EInvalidGraphic, Exception)
 public:
  using Exception::Exception;
};

class TGraphic : public TPersistent {
  KALO_CLASS(TGraphic, TPersistent)
 public:
  int32_t Width() const { return image_.width(); }
  int32_t Height() const { return image_.height(); }
  bool Empty() const { return image_.isNull(); }
  // The decoded pixels (null while empty).
  const QImage& Image() const { return image_; }

  // Reads the rest of Stream from its position and decodes it; raises
  // EInvalidGraphic when the bytes are not a picture of this kind (the
  // graphic is then empty).
  void LoadFromStream(TStream& Stream);
  // Decodes Bytes as a picture of this kind; raises as LoadFromStream.
  virtual void LoadFromBytes(const std::string& Bytes) = 0;

 protected:
  // Decodes Bytes with Qt's reader of Format ("BMP", "JPEG", "PNG").
  void Decode(const std::string& Bytes, const char* Format);

  QImage image_;
};

// Decoded pixels; every load and assignment keeps 24-bit RGB when asked.
class TBitmap : public TGraphic {
  KALO_CLASS(TBitmap, TGraphic)
 public:
  void LoadFromBytes(const std::string& Bytes) override;
  // Copies the pixels of another graphic.
  void Assign(TPersistent* Source) override;
  // 24 bits per pixel (the only format a document embeds).
  void SetPixelFormat24();
  bool Is24Bit() const { return image_.format() == QImage::Format_RGB888; }
  void SetImage(const QImage& Image) { image_ = Image; }
  // Empties the bitmap.
  void Clear() { image_ = QImage(); }
  // The colour of the pixel; clNone outside the picture.
  TColor Pixel(int32_t X, int32_t Y) const;
  // The picture scaled to Width x Height (each at least 1); nothing for an
  // empty bitmap.
  void Stretch(int32_t Width, int32_t Height);
  // Drawn with the colour of its bottom-left pixel left out.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value) { transparent_ = Value; }

 private:
  bool transparent_ = false;
};

// A graphic that keeps the file bytes it was read from.
class TEncodedGraphic : public TGraphic {
  KALO_CLASS(TEncodedGraphic, TGraphic)
 public:
  // The bytes as loaded (empty for an empty graphic).
  const std::string& Data() const { return data_; }

 protected:
  void LoadEncoded(const std::string& Bytes, const char* Format);

  std::string data_;
};

class TJPEGImage : public TEncodedGraphic {
  KALO_CLASS(TJPEGImage, TEncodedGraphic)
 public:
  void LoadFromBytes(const std::string& Bytes) override { LoadEncoded(Bytes, "JPEG"); }
};

class TPNGImage : public TEncodedGraphic {
  KALO_CLASS(TPNGImage, TEncodedGraphic)
 public:
  void LoadFromBytes(const std::string& Bytes) override { LoadEncoded(Bytes, "PNG"); }
};
