// The picture view of a binary field and its toolbar: the field's picture
// over a scroll area, page by page for a multi-page picture (a TIFF of
// scanned pages), zoomed to fit or by steps, with the clipboard and
// printing. The view reads the field once a record; other pages come from
// the bytes it keeps.
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <string_view>

#include "platform/widgets/controls.h"
#include "uiframework/forms/input/blob_input.h"

class TFieldDataLink;
class TTBXLabelItem;
class TTBXSpinEditItem;
class TPicturePages;
class QScrollArea;

// The view's picture changed (on the view; data: bool*, whether a picture
// was loaded).
inline constexpr std::string_view kEvImageChanged = "B0VNJ4ZNE";

enum TImageAutoZoom : uint8_t {
  azFitNoEnlarge = 0,  // the whole page, never above 100 %
  azFit = 1,           // the whole page
  azManual = 2,        // the zoom stays as set
};

inline constexpr double kMaxImageZoom = 10000;

class TDBInputImage : public TWinControl {
  KALO_CLASS(TDBInputImage, TWinControl)
 public:
  explicit TDBInputImage(TComponent* AOwner);
  ~TDBInputImage() override;

  TFieldDataLink* DataLink() const { return link_.get(); }
  bool Empty() const { return image_.isNull(); }
  const QImage& Image() const { return image_; }
  // In percent.
  double Zoom() const { return zoom_; }
  void SetZoom(double Value);
  TImageAutoZoom AutoZoom() const { return autoZoom_; }
  void SetAutoZoom(TImageAutoZoom Mode);
  void ZoomIn();
  void ZoomOut();
  int PageCount() const { return count_; }
  int PageIndex() const { return index_; }
  // Ignored for a page out of range, the present one, or a single page;
  // the field is not read again.
  void GoToPage(int Index);
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // The page on the printer chosen in the print dialog.
  void PrintImage();

  void WndProc(TMessage& Message) override;

 protected:
  void BoundsChanged() override;

 private:
  void DataChange(TObject*);
  void LoadPicture();
  void ImageChanged(bool Loaded);
  void ApplyAutoZoom();
  void ShowZoomed();
  void hnd_KeyDown(TComEvent& event);

  Owned<TFieldDataLink> link_;
  QScrollArea* area_;
  QWidget* canvas_;
  QImage image_;
  std::string bytes_;  // the field's bytes, kept for the other pages
  std::unique_ptr<TPicturePages> pages_;
  bool keepStream_ = false;
  TImageAutoZoom autoZoom_ = azFitNoEnlarge;
  double zoom_ = 100;
  int count_ = 1;
  int index_ = 0;
};

class TToolBarForImage : public TAbstractToolBar {
  KALO_CLASS(TToolBarForImage, TAbstractToolBar)
 public:
  // Control must be a TDBInputImage.
  TToolBarForImage(TDBInputCustomBLOB* BLOBInput, TControl* Control);
  ~TToolBarForImage() override;
  TTBXLabelItem* PageLabel() const { return pageLabel_; }
  TTBXLabelItem* PageCountLabel() const { return countLabel_; }
  TTBXSpinEditItem* PageSpin() const { return spin_; }

 protected:
  std::string GetKnownActions() override;
  void DoActionExecute(TCustomAction* Action) override;
  void DoActionUpdate(TCustomAction* Action) override;

 private:
  void hnd_ImageChanged(TComEvent& event);
  // The page controls shown for a picture of several pages.
  void ShowPages();
  void SpinChanged(int Value);
  TDBInputImage* view_;
  TTBXLabelItem* pageLabel_ = nullptr;
  TTBXLabelItem* countLabel_ = nullptr;
  TTBXSpinEditItem* spin_ = nullptr;
};
