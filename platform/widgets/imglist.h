// Image lists: pictures of one size, by index, for menus, tool bars, tree
// and list views. The pictures are added at run time (the program finds them
// by name in its resources); a change is told to the registered clients.
// The pictures the form designer stored with a list ("Bitmap",
// imglist_format.h) are read into it and kept as they were read.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/widgets/graphic.h"
#include "platform/widgets/graphics.h"

class QIcon;

// The image with the pixels of MaskColor left transparent (nothing left out
// for clNone), as 32-bit ARGB.
QImage MaskedImage(const QImage& Image, TColor MaskColor);

class TImageList : public TComponent {
  KALO_CLASS(TImageList, TComponent)
 public:
  TImageList() : TImageList(nullptr) {}
  explicit TImageList(TComponent* AOwner) : TComponent(AOwner) {}

  // The size of every picture; a change clears the list.
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value);
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value);
  int Count() const { return static_cast<int>(images_.size()); }

  // Adds the picture scaled to the list's size; returns its index.
  int Add(const QImage& Image);
  // The same with the pixels of MaskColor left transparent (none for
  // clNone).
  int AddMasked(const TBitmap& Bitmap, TColor MaskColor);
  void Replace(int Index, const QImage& Image);
  void Delete(int Index);
  void Clear();
  // The picture, empty for an index out of range.
  QImage Image(int Index) const;
  QIcon Icon(int Index) const;
  // Draws the picture at X, Y (greyed when not Enabled); nothing for an
  // index out of range.
  void Draw(TCanvas* Canvas, int32_t X, int32_t Y, int Index, bool Enabled = true) const;

  // Clients told after every change; each removes itself before it dies.
  void RegisterChanges(const TNotifyEvent& Client);
  void UnRegisterChanges(const TNotifyEvent& Client);

 protected:
  // Tells the registered clients.
  virtual void Changed();
  // "Bitmap": the designer's pictures, written back byte for byte as read;
  // bytes that are not that layout are kept and add no picture.
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

  int32_t width_ = 16, height_ = 16;
  std::string designData_;
  std::vector<QImage> images_;
  std::vector<TNotifyEvent> clients_;
};

// Points a client's image list (Field) at Value: the change registration
// and the free notification move with it. Changed is the client's handler.
void SetImageList(TImageList*& Field, TImageList* Value, TComponent* Client,
                  const TNotifyEvent& Changed);
