/*
 * Keeps pictures of one size as ARGB images and tells registered clients when they change. Add,
 * Replace, Delete, Clear and a successful ReadData end in Changed, which calls the clients. The
 * designer's bytes are held apart in designData_: changes to the pictures leave them alone, and
 * WriteData writes them back as read.
 */
#include "platform/widgets/imglist.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <algorithm>

#include "platform/classes/class_errors.h"
#include "platform/classes/filer.h"
#include "platform/widgets/imglist_format.h"
#include "platform/widgets/published.h"
#include "platform/widgets/widget_classes.h"

void TImageList::SetWidth(int32_t Value) {
  if (Value == width_) return;
  width_ = std::max(Value, 1);
  // The old pictures have the old size, so they are dropped; on an empty list Clear tells nobody.
  Clear();
}

void TImageList::SetHeight(int32_t Value) {
  if (Value == height_) return;
  height_ = std::max(Value, 1);
  Clear();
}

int TImageList::Add(const QImage& Image) {
  images_.push_back(Image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32));
  Changed();
  return Count() - 1;
}

QImage MaskedImage(const QImage& Image, TColor MaskColor) {
  QImage image = Image.convertToFormat(QImage::Format_ARGB32);
  if (MaskColor == clNone) return image;
  const QRgb mask = ToQColor(MaskColor).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The pixel's alpha is forced to opaque before comparing, as rgb() gives an opaque colour; a
      // match thus depends on red, green and blue alone. Zero is fully transparent.
      if ((line[x] | 0xFF000000u) == mask) line[x] = 0;
    }
  }
  return image;
}

int TImageList::AddMasked(const TBitmap& Bitmap, TColor MaskColor) {
  // Masked before scaling, so that smoothing does not blend the mask
  // colour into the picture's edges.
  return Add(MaskedImage(Bitmap.Image(), MaskColor));
}

void TImageList::Replace(int Index, const QImage& Image) {
  if (Index < 0 || Index >= Count()) throw EListError("Индекс рисунка вне списка");
  images_[Index] = Image.scaled(width_, height_).convertToFormat(QImage::Format_ARGB32);
  Changed();
}

void TImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError("Индекс рисунка вне списка");
  // Pictures after Index move down by one, so indexes kept by clients shift.
  images_.erase(images_.begin() + Index);
  Changed();
}

void TImageList::Clear() {
  if (images_.empty()) return;
  images_.clear();
  Changed();
}

QImage TImageList::Image(int Index) const {
  return Index >= 0 && Index < Count() ? images_[Index] : QImage();
}

QIcon TImageList::Icon(int Index) const {
  return Index >= 0 && Index < Count() ? QIcon(QPixmap::fromImage(images_[Index])) : QIcon();
}

void TImageList::Draw(TCanvas* Canvas, int32_t X, int32_t Y, int Index, bool Enabled) const {
  if (Index < 0 || Index >= Count()) return;
  if (Enabled) {
    Canvas->Draw(X, Y, images_[Index]);
    return;
  }
  // A copy: Qt detaches it at the first setPixel, and the list's picture keeps its colours.
  QImage grey = images_[Index];
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) {
      QRgb p = grey.pixel(x, y);
      // Halfway from the pixel's grey to white: black (0) becomes 127, white stays 255. Alpha is
      // kept, so transparent parts stay so.
      int g = (qGray(p) + 255) / 2;
      grey.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
    }
  Canvas->Draw(X, Y, grey);
}

void TImageList::RegisterChanges(const TNotifyEvent& Client) { clients_.push_back(Client); }

void TImageList::UnRegisterChanges(const TNotifyEvent& Client) {
  // Removes every equal entry, so a client registered twice goes with one call.
  clients_.erase(std::remove(clients_.begin(), clients_.end(), Client), clients_.end());
}

void TImageList::Changed() {
  std::vector<TNotifyEvent> clients = clients_;  // a client may go meanwhile
  // Each client is looked up again before its call, because an earlier one may have unregistered
  // it and it may be gone. Clients added during the round wait for the next change.
  for (const TNotifyEvent& c : clients)
    if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) c(this);
}

void SetImageList(TImageList*& Field, TImageList* Value, TComponent* Client,
                  const TNotifyEvent& Changed) {
  // The old list is released first, so setting the same list again still leaves one registration.
  // Changed must equal the handler registered earlier, or the old entry stays behind.
  if (Field != nullptr) {
    Field->UnRegisterChanges(Changed);
    Field->RemoveFreeNotification(Client);
  }
  Field = Value;
  if (Value != nullptr) {
    Value->FreeNotification(Client);
    Value->RegisterChanges(Changed);
  }
}

void TImageList::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // The last argument offers the data for writing only when some was read.
  Filer->DefineBinaryProperty("Bitmap", TStreamProc::Bind<&TImageList::ReadData>(this),
                              TStreamProc::Bind<&TImageList::WriteData>(this),
                              !designData_.empty());
}

void TImageList::ReadData(TStream* Stream) {
  std::string bytes(static_cast<size_t>(Stream->Size() - Stream->Position()), '\0');
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  TImageListData data;
  // Decoded into a local, so that bytes that fail leave size and pictures as they were. The size
  // is set directly, since SetWidth would clear the list.
  if (DecodeImageListData(bytes, data)) {
    width_ = data.Width;
    height_ = data.Height;
    images_ = std::move(data.Images);
    Changed();
  }
  designData_ = std::move(bytes);
}

void TImageList::WriteData(TStream* Stream) {
  Stream->WriteBuffer(designData_.data(), static_cast<int32_t>(designData_.size()));
}

KALO_PUBLISHED(TImageList) {
  // The defaults match the initial width_ and height_; keep them in step.
  p.Property("Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
  p.Property("Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
}

KALO_WIDGET_CLASS(TImageList);
