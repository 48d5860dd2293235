// Pictures: TPicture holds one image (BMP, JPEG, PNG, GIF: whatever Qt
// reads), from a file, a stream or a stored form; TImage shows one.
//
// Stored forms keep a picture as the binary property "Data": a short string
// with the picture's class name, then, for "TBitmap" and "TJPEGImage", a
// 32-bit little-endian byte count and that many bytes, for other classes the
// image file's bytes up to the end. A button's glyph, which the designer
// stores as a bitmap's own "Data", holds the count and a BMP file without
// the class name; it is told apart by the "BM" after the count (a class name
// there would have its length byte first). Pictures are written back as
// "TPngImage".
#pragma once

#include <QImage>
#include <string>

#include "platform/widgets/controls.h"
#include "platform/widgets/graphic.h"

class QLabel;

class TPicture : public TPersistent {
  KALO_CLASS(TPicture, TPersistent)
 public:
  bool Empty() const { return image_.isNull(); }
  int32_t Width() const { return image_.width(); }
  int32_t Height() const { return image_.height(); }
  const QImage& Image() const { return image_; }
  void SetImage(const QImage& Value);

  // Raise EInvalidGraphic for bytes that are no picture (the picture stays
  // as it was) and the stream's or file's error when reading fails.
  void LoadFromFile(const std::string& FileName);
  void LoadFromStream(TStream& Stream);
  // The format by the name's extension (PNG when it has none that Qt
  // writes); the file is replaced whole or left as it was.
  void SaveToFile(const std::string& FileName) const;
  // PNG.
  void SaveToStream(TStream& Stream) const;

  // The stored form's "Data" as described above.
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  void Changed();
  QImage image_;
};

// Shows its picture, at its size (or scaled to the control: Stretch).
class TImage : public TControl {
  KALO_CLASS(TImage, TControl)
 public:
  TImage() : TImage(nullptr) {}
  explicit TImage(TComponent* AOwner);

  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* Value) { picture_->Assign(Value); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool Center() const { return center_; }
  void SetCenter(bool Value);

 protected:
  void BoundsChanged() override { Show(); }

 private:
  void PictureChanged(TObject*) { Show(); }
  void Show();

  QLabel* label_;
  Owned<TPicture> picture_;
  bool stretch_ = false, center_ = false;
};
