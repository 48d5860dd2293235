// Pages of the report model and their published properties.
#include "platform/widgets/reportpack/frx_pages.h"

#include <utility>

#include "platform/widgets/published.h"
#include "platform/widgets/widget_classes.h"

TfrxReportPage::TfrxReportPage(TComponent* AOwner)
    : TfrxPage(AOwner), frame_(MakeOwned<TfrxFrame>()) {}

void TfrxReportPage::SetOrientation(TfrxPageOrientation Value) {
  if (Value == orientation_) return;
  orientation_ = Value;
  std::swap(paperWidth_, paperHeight_);
}

void TfrxReportPage::SetSizeAndDimensions(int32_t ASize, double AWidth, double AHeight) {
  SetPaperSize(ASize);
  paperWidth_ = AWidth;
  paperHeight_ = AHeight;
}

KALO_PUBLISHED(TfrxDialogPage) {
  p.Property("Caption", &TfrxDialogPage::Caption, &TfrxDialogPage::SetCaption);
  NamedIntProperty(p, "Color", &kColorType, &TfrxDialogPage::Color, &TfrxDialogPage::SetColor)
      .Default(clBtnFace);
}

KALO_PUBLISHED(TfrxReportPage) {
  using P = TfrxReportPage;
  // The orientation comes before the sizes: reading it exchanges them.
  p.Property("Orientation", &P::Orientation, &P::SetOrientation).Default(poPortrait);
  p.Property("PaperWidth", &P::PaperWidth, &P::SetPaperWidth);
  p.Property("PaperHeight", &P::PaperHeight, &P::SetPaperHeight);
  p.Property("PaperSize", &P::PaperSize, &P::SetPaperSize).Default(kPaperA4);
  p.Property("LeftMargin", &P::LeftMargin, &P::SetLeftMargin);
  p.Property("RightMargin", &P::RightMargin, &P::SetRightMargin);
  p.Property("TopMargin", &P::TopMargin, &P::SetTopMargin);
  p.Property("BottomMargin", &P::BottomMargin, &P::SetBottomMargin);
  p.Property("Columns", &P::Columns, &P::SetColumns).Default(1);
  p.Property("ColumnWidth", &P::ColumnWidth, &P::SetColumnWidth);
  p.Property("PrintOnPreviousPage", &P::PrintOnPreviousPage, &P::SetPrintOnPreviousPage).Default(0);
  p.Property("MirrorMargins", &P::MirrorMargins, &P::SetMirrorMargins).Default(0);
  p.Property("LargeDesignHeight", &P::LargeDesignHeight, &P::SetLargeDesignHeight).Default(0);
  p.Property("Bin", &P::Bin, &P::SetBin).Default(0);
  p.Property("BinOtherPages", &P::BinOtherPages, &P::SetBinOtherPages).Default(0);
  NamedIntProperty(p, "Color", &kColorType, &P::Color, &P::SetColor).Default(clNone);
  p.Property("Frame", &P::Frame, &P::SetFrame);
}

KALO_WIDGET_CLASS(TfrxPage);
KALO_WIDGET_CLASS(TfrxDataPage);
KALO_WIDGET_CLASS(TfrxDialogPage);
KALO_WIDGET_CLASS(TfrxReportPage);
KALO_WIDGET_CLASS(TfrxDMPPage);
