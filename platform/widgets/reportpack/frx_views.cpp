// Views of the report model: their published properties and the
// references they keep to data connectors and sub-report pages.
#include "platform/widgets/reportpack/frx_views.h"

#include "platform/widgets/published.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/widget_classes.h"

// Gives the report's views their behaviour towards the objects they refer to and lists the
// properties by which they are stored and edited. A view owns its frame, text or picture, but only
// points at a data connector or a sub-report's page, so the Notification overrides drop such a
// pointer when its target goes away. The published lists name the getters and setters that the XML
// code in frx_xml.cpp works through, so a stored value passes through the same setters as one set
// in code.
TfrxView::TfrxView(TComponent* AOwner)
    : TfrxReportComponent(AOwner), frame_(MakeOwned<TfrxFrame>()) {}

// DataSetName follows the connector: setting one takes its user name, setting nil empties the
// name. This setter is also the published one, so a reference resolved while reading replaces the
// DataSetName read from the text.
void TfrxView::SetDataSet(TfrxDataSet* Value) {
  SetReference(dataSet_, Value);
  SetDataSetName(Value != nullptr ? Value->UserName() : "");
}

void TfrxView::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxReportComponent::Notification(AComponent, Operation);
  // Only the pointer is cleared. DataSetName keeps its text, so the view still tells which
  // connector it was bound to.
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

// The three helper objects are made once and live as long as the view. The header's setters assign
// into them, so pointers got from Memo, DisplayFormat or Highlight stay valid after a set.
TfrxCustomMemoView::TfrxCustomMemoView(TComponent* AOwner)
    : TfrxView(AOwner),
      memo_(MakeOwned<TStringList>()),
      displayFormat_(MakeOwned<TfrxFormat>()),
      highlight_(MakeOwned<TfrxHighlight>()) {}

std::string TfrxCustomMemoView::Text() const {
  std::string text = memo_->Text();
  // Just one line break is cut, so empty lines at the end survive: "a\r\n\r\n" gives "a\r\n". The
  // size test comes first because size() - 2 would wrap around for a shorter text.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
    text.resize(text.size() - 2);
  return text;
}

void TfrxCustomMemoView::SetText(const std::string& Value) { memo_->SetText(Value); }

TfrxPictureView::TfrxPictureView(TComponent* AOwner)
    : TfrxView(AOwner), picture_(MakeOwned<TPicture>()) {}

void TfrxPictureView::Assign(TPersistent* Source) {
  TfrxView::Assign(Source);
  // The two storage switches are not in the published list below, which only uses them as Stored
  // conditions, so they are copied by hand. A source of another class leaves them as they were.
  if (auto* from = dynamic_cast<TfrxPictureView*>(Source)) {
    StorePicture_ = from->StorePicture_;
    StoreImageIndex_ = from->StoreImageIndex_;
  }
}

TfrxSubreport::TfrxSubreport(TComponent* AOwner) : TfrxView(AOwner) {}

void TfrxSubreport::SetPage(TfrxReportPage* Value) { SetReference(page_, Value); }

void TfrxSubreport::Notification(TComponent* AComponent, TOperation Operation) {
  // The inherited call must stay: it clears the view's own connector, which this override does not
  // look at.
  TfrxView::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == page_) page_ = nullptr;
}

// The names are the attribute names of stored reports, and the reader refuses a name it does not
// find, so renaming a property breaks existing reports. The defaults repeat the initial values in
// frx_views.h; change both together.
KALO_PUBLISHED(TfrxView) {
  NamedIntProperty(p, "Color", &kColorType, &TfrxView::Color, &TfrxView::SetColor).Default(clNone);
  p.Property("DataField", &TfrxView::DataField, &TfrxView::SetDataField);
  p.Property("DataSet", &TfrxView::DataSet, &TfrxView::SetDataSet);
  p.Property("DataSetName", &TfrxView::DataSetName, &TfrxView::SetDataSetName);
  p.Property("Frame", &TfrxView::Frame, &TfrxView::SetFrame);
  p.Property("Printable", &TfrxView::Printable, &TfrxView::SetPrintable).Default(1);
  p.Property("ShiftMode", &TfrxView::ShiftMode, &TfrxView::SetShiftMode).Default(smAlways);
  p.Property("StretchMode", &TfrxView::StretchMode, &TfrxView::SetStretchMode)
      .Default(smDontStretch);
}

namespace {

// The text cells' published properties. Each kind publishes its own set,
// as the editors expect: a system text cell always evaluates its text and
// has no "AllowExpressions", a dot-matrix cell no "AllowHTMLTags".
template <class C>
void PublishMemo(TPublisher<C>& p, bool expressions, bool html) {
  using M = TfrxCustomMemoView;
  // Leaving a property out hides it from the writer and the reader but not from code: a system
  // text cell still has AllowExpressions, at its initial true.
  if (expressions)
    p.template Property<bool>("AllowExpressions", &M::AllowExpressions, &M::SetAllowExpressions)
        .Default(1);
  if (html)
    p.template Property<bool>("AllowHTMLTags", &M::AllowHTMLTags, &M::SetAllowHTMLTags).Default(0);
  p.template Property<bool>("AutoWidth", &M::AutoWidth, &M::SetAutoWidth).Default(0);
  p.template Property<TfrxFormat*>("DisplayFormat", &M::DisplayFormat, &M::SetDisplayFormat);
  p.template Property<std::string>("ExpressionDelimiters", &M::ExpressionDelimiters,
                                   &M::SetExpressionDelimiters);
  p.template Property<bool>("FirstParaBreak", &M::FirstParaBreak, &M::SetFirstParaBreak).Default(0);
  p.template Property<TfrxHAlign>("HAlign", &M::HAlign, &M::SetHAlign).Default(haLeft);
  p.template Property<bool>("HideZeros", &M::HideZeros, &M::SetHideZeros).Default(0);
  p.template Property<TfrxHighlight*>("Highlight", &M::Highlight, &M::SetHighlight);
  p.template Property<bool>("LastParaBreak", &M::LastParaBreak, &M::SetLastParaBreak).Default(0);
  p.template Property<TStringList*>("Memo", &M::Memo, &M::SetMemo);
  p.template Property<int32_t>("Rotation", &M::Rotation, &M::SetRotation).Default(0);
  p.template Property<std::string>("Style", &M::Style, &M::SetStyle);
  p.template Property<bool>("SuppressRepeated", &M::SuppressRepeated, &M::SetSuppressRepeated)
      .Default(0);
  p.template Property<TfrxVAlign>("VAlign", &M::VAlign, &M::SetVAlign).Default(vaTop);
  p.template Property<bool>("WordWrap", &M::WordWrap, &M::SetWordWrap).Default(1);
}

}  // namespace

KALO_PUBLISHED(TfrxMemoView) { PublishMemo(p, true, true); }
KALO_PUBLISHED(TfrxSysMemoView) { PublishMemo(p, false, true); }
KALO_PUBLISHED(TfrxDMPMemoView) { PublishMemo(p, true, false); }

KALO_PUBLISHED(TfrxCustomLineView) {
  p.Property("Diagonal", &TfrxCustomLineView::Diagonal, &TfrxCustomLineView::SetDiagonal)
      .Default(0);
}

KALO_PUBLISHED(TfrxShapeView) {
  p.Property("Curve", &TfrxShapeView::Curve, &TfrxShapeView::SetCurve).Default(0);
  p.Property("Shape", &TfrxShapeView::Shape, &TfrxShapeView::SetShape).Default(skRectangle);
}

KALO_PUBLISHED(TfrxPictureView) {
  using V = TfrxPictureView;
  p.Property("AutoSize", &V::AutoSize, &V::SetAutoSize).Default(0);
  p.Property("Center", &V::Center, &V::SetCenter).Default(0);
  // The writer asks the Stored condition before it looks at the value. With the initial switches
  // the picture itself is stored and the index is not.
  p.Property("ImageIndex", &V::ImageIndex, &V::SetImageIndex)
      .Default(-1)
      .Stored(&V::StoreImageIndex);
  p.Property("KeepAspectRatio", &V::KeepAspectRatio, &V::SetKeepAspectRatio).Default(1);
  p.Property("Picture", &V::Picture, &V::SetPicture).Stored(&V::StorePicture);
  p.Property("Stretched", &V::Stretched, &V::SetStretched).Default(1);
}

KALO_PUBLISHED(TfrxSubreport) {
  // Stored as the page's name. The page may come later in the report, so the reader sets this only
  // after all objects exist.
  p.Property("Page", &TfrxSubreport::Page, &TfrxSubreport::SetPage);
  p.Property("PrintOnParent", &TfrxSubreport::PrintOnParent, &TfrxSubreport::SetPrintOnParent)
      .Default(0);
}

KALO_PUBLISHED(TfrxDMPCommand) {
  p.Property("Command", &TfrxDMPCommand::Command, &TfrxDMPCommand::SetCommand);
}

KALO_WIDGET_CLASS(TfrxView);
KALO_WIDGET_CLASS(TfrxCustomMemoView);
KALO_WIDGET_CLASS(TfrxMemoView);
KALO_WIDGET_CLASS(TfrxSysMemoView);
KALO_WIDGET_CLASS(TfrxCustomLineView);
KALO_WIDGET_CLASS(TfrxLineView);
KALO_WIDGET_CLASS(TfrxShapeView);
KALO_WIDGET_CLASS(TfrxPictureView);
KALO_WIDGET_CLASS(TfrxSubreport);
KALO_WIDGET_CLASS(TfrxDMPMemoView);
KALO_WIDGET_CLASS(TfrxDMPLineView);
KALO_WIDGET_CLASS(TfrxDMPCommand);
