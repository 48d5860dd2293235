// Bands of the report model: their published properties and the
// references to child bands and data connectors.
#include "platform/widgets/reportpack/frx_bands.h"

#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/widget_classes.h"

TfrxBand::TfrxBand(TComponent* AOwner) : TfrxReportComponent(AOwner) {}

void TfrxBand::SetChild(TfrxChild* Value) {
  // A band printed right after itself would never end, so this value is ignored and the present
  // child stays.
  if (Value == this) return;
  SetReference(child_, Value);
}

void TfrxBand::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxReportComponent::Notification(AComponent, Operation);
  // The child is referred to, not owned; clearing the pointer when the child goes keeps Child()
  // from returning a destroyed object.
  if (Operation == opRemove && AComponent == child_) child_ = nullptr;
}

TfrxDataBand::TfrxDataBand(TComponent* AOwner) : TfrxBand(AOwner) {}

void TfrxDataBand::SetDataSet(TfrxDataSet* Value) {
  SetReference(dataSet_, Value);
  // The name is a copy of UserName taken at this moment. Passing null empties it, so whatever
  // DataSetName held before is lost either way.
  SetDataSetName(Value != nullptr ? Value->UserName() : "");
}

void TfrxDataBand::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxBand::Notification(AComponent, Operation);
  // Only the pointer is cleared; DataSetName keeps the name of the connector that went. The base
  // call above has already dealt with the child band.
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

// AssignPublished copies what these blocks list, so a new value in the header is lost in copies of
// a report until it is published here. Each Default has to equal the initial value in the header,
// as AllowSplit's 0 equals false.
KALO_PUBLISHED(TfrxBand) {
  p.Property("AllowSplit", &TfrxBand::AllowSplit, &TfrxBand::SetAllowSplit).Default(0);
  p.Property("Child", &TfrxBand::Child, &TfrxBand::SetChild);
  p.Property("KeepChild", &TfrxBand::KeepChild, &TfrxBand::SetKeepChild).Default(0);
  p.Property("PrintChildIfInvisible", &TfrxBand::PrintChildIfInvisible,
             &TfrxBand::SetPrintChildIfInvisible)
      .Default(0);
  p.Property("StartNewPage", &TfrxBand::StartNewPage, &TfrxBand::SetStartNewPage).Default(0);
  p.Property("Stretched", &TfrxBand::Stretched, &TfrxBand::SetStretched).Default(0);
  p.Property("Vertical", &TfrxBand::Vertical, &TfrxBand::SetVertical).Default(0);
}

KALO_PUBLISHED(TfrxPageHeader) {
  p.Property("PrintOnFirstPage", &TfrxPageHeader::PrintOnFirstPage,
             &TfrxPageHeader::SetPrintOnFirstPage)
      .Default(1);
}

KALO_PUBLISHED(TfrxPageFooter) {
  p.Property("PrintOnFirstPage", &TfrxPageFooter::PrintOnFirstPage,
             &TfrxPageFooter::SetPrintOnFirstPage)
      .Default(1);
  p.Property("PrintOnLastPage", &TfrxPageFooter::PrintOnLastPage,
             &TfrxPageFooter::SetPrintOnLastPage)
      .Default(1);
}

KALO_PUBLISHED(TfrxHeader) {
  p.Property("ReprintOnNewPage", &TfrxHeader::ReprintOnNewPage, &TfrxHeader::SetReprintOnNewPage)
      .Default(0);
}

KALO_PUBLISHED(TfrxGroupHeader) {
  using G = TfrxGroupHeader;
  p.Property("Condition", &G::Condition, &G::SetCondition);
  p.Property("DrillDown", &G::DrillDown, &G::SetDrillDown).Default(0);
  p.Property("KeepTogether", &G::KeepTogether, &G::SetKeepTogether).Default(0);
  p.Property("ReprintOnNewPage", &G::ReprintOnNewPage, &G::SetReprintOnNewPage).Default(0);
  p.Property("ResetPageNumbers", &G::ResetPageNumbers, &G::SetResetPageNumbers).Default(0);
}

KALO_PUBLISHED(TfrxDataBand) {
  using D = TfrxDataBand;
  // SetDataSet overwrites the name, so DataSet has to be assigned before DataSetName. For a band
  // with no connector but the name "Orders", the reverse order would end with an empty name.
  p.Property("DataSet", &D::DataSet, &D::SetDataSet);
  p.Property("DataSetName", &D::DataSetName, &D::SetDataSetName);
  p.Property("FooterAfterEach", &D::FooterAfterEach, &D::SetFooterAfterEach).Default(0);
  p.Property("KeepFooter", &D::KeepFooter, &D::SetKeepFooter).Default(0);
  p.Property("KeepHeader", &D::KeepHeader, &D::SetKeepHeader).Default(0);
  p.Property("KeepTogether", &D::KeepTogether, &D::SetKeepTogether).Default(0);
  p.Property("PrintIfDetailEmpty", &D::PrintIfDetailEmpty, &D::SetPrintIfDetailEmpty).Default(0);
  p.Property("RowCount", &D::RowCount, &D::SetRowCount).Default(0);
}

// Every band class of the header has its line here, the bases TfrxBand and TfrxDataBand included;
// a new band class needs one as well.
KALO_WIDGET_CLASS(TfrxBand);
KALO_WIDGET_CLASS(TfrxReportTitle);
KALO_WIDGET_CLASS(TfrxReportSummary);
KALO_WIDGET_CLASS(TfrxPageHeader);
KALO_WIDGET_CLASS(TfrxPageFooter);
KALO_WIDGET_CLASS(TfrxColumnHeader);
KALO_WIDGET_CLASS(TfrxColumnFooter);
KALO_WIDGET_CLASS(TfrxHeader);
KALO_WIDGET_CLASS(TfrxFooter);
KALO_WIDGET_CLASS(TfrxGroupHeader);
KALO_WIDGET_CLASS(TfrxGroupFooter);
KALO_WIDGET_CLASS(TfrxChild);
KALO_WIDGET_CLASS(TfrxOverlay);
KALO_WIDGET_CLASS(TfrxDataBand);
// The six classes from here on differ from TfrxDataBand only in Level() and share its published
// properties.
KALO_WIDGET_CLASS(TfrxMasterData);
KALO_WIDGET_CLASS(TfrxDetailData);
KALO_WIDGET_CLASS(TfrxSubdetailData);
KALO_WIDGET_CLASS(TfrxDataBand4);
KALO_WIDGET_CLASS(TfrxDataBand5);
KALO_WIDGET_CLASS(TfrxDataBand6);
