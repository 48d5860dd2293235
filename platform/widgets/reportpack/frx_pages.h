// The pages of a report: report pages (paper, margins, columns, their
// bands), the data page that holds the report's data connectors, and dialog
// pages, which are kept and stored but never shown (dialogs are script
// driven), as are dot-matrix pages.
#pragma once

#include "platform/widgets/reportpack/frx_component.h"

class TfrxPage : public TfrxComponent {
  KALO_CLASS(TfrxPage, TfrxComponent)
 public:
  using TfrxComponent::TfrxComponent;
  TfrxPage() : TfrxPage(nullptr) {}
};

// The page named "Data" that holds the data connectors.
class TfrxDataPage : public TfrxPage {
  KALO_CLASS(TfrxDataPage, TfrxPage)
 public:
  using TfrxPage::TfrxPage;
  TfrxDataPage() : TfrxDataPage(nullptr) {}
};

class TfrxDialogPage : public TfrxPage {
  KALO_CLASS(TfrxDialogPage, TfrxPage)
  KALO_FRX_VALUE(TColor, Color, clBtnFace)
  KALO_FRX_VALUE(std::string, Caption, "")
 public:
  using TfrxPage::TfrxPage;
  TfrxDialogPage() : TfrxDialogPage(nullptr) {}
};

// Windows paper numbers the page knows the size of; 256 is a size of the
// user's own.
inline constexpr int32_t kPaperA4 = 9;
inline constexpr int32_t kPaperCustom = 256;

// A page of paper. Lengths are millimetres; a new page is A4 portrait with
// 10 mm margins.
class TfrxReportPage : public TfrxPage {
  KALO_CLASS(TfrxReportPage, TfrxPage)
  KALO_FRX_VALUE(int32_t, PaperSize, kPaperA4)
  KALO_FRX_VALUE(double, LeftMargin, 10)
  KALO_FRX_VALUE(double, RightMargin, 10)
  KALO_FRX_VALUE(double, TopMargin, 10)
  KALO_FRX_VALUE(double, BottomMargin, 10)
  KALO_FRX_VALUE(double, ColumnWidth, 0)
  KALO_FRX_VALUE(bool, PrintOnPreviousPage, false)
  KALO_FRX_VALUE(bool, MirrorMargins, false)
  KALO_FRX_VALUE(bool, LargeDesignHeight, false)
  KALO_FRX_VALUE(int32_t, Bin, 0)
  KALO_FRX_VALUE(int32_t, BinOtherPages, 0)
  KALO_FRX_VALUE(TColor, Color, clNone)
 public:
  TfrxReportPage() : TfrxReportPage(nullptr) {}
  explicit TfrxReportPage(TComponent* AOwner);

  double PaperWidth() const { return paperWidth_; }
  void SetPaperWidth(double Value) { paperWidth_ = Value; }
  double PaperHeight() const { return paperHeight_; }
  void SetPaperHeight(double Value) { paperHeight_ = Value; }
  // A change of orientation exchanges the paper's width and height.
  TfrxPageOrientation Orientation() const { return orientation_; }
  void SetOrientation(TfrxPageOrientation Value);
  int32_t Columns() const { return columns_; }
  // Fewer than 1 is taken as 1.
  void SetColumns(int32_t Value) { columns_ = Value < 1 ? 1 : Value; }
  // The paper number and its size as given, in the current orientation.
  void SetSizeAndDimensions(int32_t ASize, double AWidth, double AHeight);
  TfrxFrame* Frame() const { return frame_.get(); }
  void SetFrame(TfrxFrame* Value) { frame_->Assign(Value); }

 private:
  double paperWidth_ = 210;
  double paperHeight_ = 297;
  TfrxPageOrientation orientation_ = poPortrait;
  int32_t columns_ = 1;
  Owned<TfrxFrame> frame_;
};

class TfrxDMPPage : public TfrxReportPage {
  KALO_CLASS(TfrxDMPPage, TfrxReportPage)
 public:
  using TfrxReportPage::TfrxReportPage;
  TfrxDMPPage() : TfrxDMPPage(nullptr) {}
};
