// The views of a report: objects that print something inside a band or on a
// page. Text cells (memos) show a text with field references, system
// variables and aggregates in square brackets, or the value of one field;
// lines, shapes and pictures draw; a sub-report prints another page of the
// report in its place.
#pragma once

#include <memory>
#include <string>

#include "platform/classes/lists.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/reportpack/frx_component.h"

class TfrxDataSet;
class TfrxReportPage;

class TfrxView : public TfrxReportComponent {
  KALO_CLASS(TfrxView, TfrxReportComponent)
  KALO_FRX_VALUE(TColor, Color, clNone)
  KALO_FRX_VALUE(std::string, DataField, "")
  KALO_FRX_VALUE(std::string, DataSetName, "")
  KALO_FRX_VALUE(TfrxStretchMode, StretchMode, smDontStretch)
  KALO_FRX_VALUE(TfrxShiftMode, ShiftMode, smAlways)
  KALO_FRX_VALUE(bool, Printable, true)
 public:
  TfrxView() : TfrxView(nullptr) {}
  explicit TfrxView(TComponent* AOwner);

  TfrxFrame* Frame() const { return frame_.get(); }
  void SetFrame(TfrxFrame* Value) { frame_->Assign(Value); }
  // The data connector whose field the view shows; nil when none.
  TfrxDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TfrxDataSet* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  Owned<TfrxFrame> frame_;
  TfrxDataSet* dataSet_ = nullptr;
};

class TfrxCustomMemoView : public TfrxView {
  KALO_CLASS(TfrxCustomMemoView, TfrxView)
  KALO_FRX_VALUE(bool, AllowExpressions, true)
  KALO_FRX_VALUE(bool, AllowHTMLTags, false)
  KALO_FRX_VALUE(bool, AutoWidth, false)
  KALO_FRX_VALUE(std::string, ExpressionDelimiters, "[,]")
  KALO_FRX_VALUE(bool, FirstParaBreak, false)
  KALO_FRX_VALUE(bool, LastParaBreak, false)
  KALO_FRX_VALUE(TfrxHAlign, HAlign, haLeft)
  KALO_FRX_VALUE(TfrxVAlign, VAlign, vaTop)
  KALO_FRX_VALUE(bool, HideZeros, false)
  KALO_FRX_VALUE(int32_t, Rotation, 0)
  KALO_FRX_VALUE(std::string, Style, "")
  KALO_FRX_VALUE(bool, SuppressRepeated, false)
  KALO_FRX_VALUE(bool, WordWrap, true)
 public:
  TfrxCustomMemoView() : TfrxCustomMemoView(nullptr) {}
  explicit TfrxCustomMemoView(TComponent* AOwner);

  // The lines of the text (kept in 1251, stored as Unicode).
  TStringList* Memo() const { return memo_.get(); }
  void SetMemo(TStringList* Value) { memo_->Assign(Value); }
  // The lines joined by CR LF (no line break after the last).
  std::string Text() const;
  void SetText(const std::string& Value);
  TfrxFormat* DisplayFormat() const { return displayFormat_.get(); }
  void SetDisplayFormat(TfrxFormat* Value) { displayFormat_->Assign(Value); }
  TfrxHighlight* Highlight() const { return highlight_.get(); }
  void SetHighlight(TfrxHighlight* Value) { highlight_->Assign(Value); }

 private:
  Owned<TStringList> memo_;
  Owned<TfrxFormat> displayFormat_;
  Owned<TfrxHighlight> highlight_;
};

class TfrxMemoView : public TfrxCustomMemoView {
  KALO_CLASS(TfrxMemoView, TfrxCustomMemoView)
 public:
  using TfrxCustomMemoView::TfrxCustomMemoView;
  TfrxMemoView() : TfrxMemoView(nullptr) {}
};

// A text cell meant for aggregates and system variables.
class TfrxSysMemoView : public TfrxCustomMemoView {
  KALO_CLASS(TfrxSysMemoView, TfrxCustomMemoView)
 public:
  using TfrxCustomMemoView::TfrxCustomMemoView;
  TfrxSysMemoView() : TfrxSysMemoView(nullptr) {}
};

class TfrxCustomLineView : public TfrxView {
  KALO_CLASS(TfrxCustomLineView, TfrxView)
  KALO_FRX_VALUE(bool, Diagonal, false)
 public:
  using TfrxView::TfrxView;
  TfrxCustomLineView() : TfrxCustomLineView(nullptr) {}
};

// A line from the top left corner to the opposite one: horizontal with no
// height, vertical with no width, else diagonal when Diagonal is set.
class TfrxLineView : public TfrxCustomLineView {
  KALO_CLASS(TfrxLineView, TfrxCustomLineView)
 public:
  using TfrxCustomLineView::TfrxCustomLineView;
  TfrxLineView() : TfrxLineView(nullptr) {}
};

enum TfrxShapeKind : uint8_t {
  skRectangle,
  skRoundRectangle,
  skEllipse,
  skTriangle,
  skDiamond,
  skDiagonal1,
  skDiagonal2
};
KALO_ENUM_TYPE(TfrxShapeKind, "TfrxShapeKind",
               {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiamond",
                "skDiagonal1", "skDiagonal2"})

class TfrxShapeView : public TfrxView {
  KALO_CLASS(TfrxShapeView, TfrxView)
  KALO_FRX_VALUE(TfrxShapeKind, Shape, skRectangle)
  KALO_FRX_VALUE(int32_t, Curve, 0)
 public:
  using TfrxView::TfrxView;
  TfrxShapeView() : TfrxShapeView(nullptr) {}
};

// A picture. A stored picture object carries either its picture or the
// index of its picture in the report's picture cache, as StorePicture and
// StoreImageIndex say (the clipboard keeps only the index).
class TfrxPictureView : public TfrxView {
  KALO_CLASS(TfrxPictureView, TfrxView)
  KALO_FRX_VALUE(bool, AutoSize, false)
  KALO_FRX_VALUE(bool, Center, false)
  KALO_FRX_VALUE(bool, KeepAspectRatio, true)
  KALO_FRX_VALUE(bool, Stretched, true)
  KALO_FRX_VALUE(int32_t, ImageIndex, -1)
  KALO_FRX_VALUE(bool, StorePicture, true)
  KALO_FRX_VALUE(bool, StoreImageIndex, false)
 public:
  TfrxPictureView() : TfrxPictureView(nullptr) {}
  explicit TfrxPictureView(TComponent* AOwner);
  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* Value) { picture_->Assign(Value); }
  // The published values and the two storage switches.
  void Assign(TPersistent* Source) override;

 private:
  Owned<TPicture> picture_;
};

// Prints the bands of Page where it stands.
class TfrxSubreport : public TfrxView {
  KALO_CLASS(TfrxSubreport, TfrxView)
  KALO_FRX_VALUE(bool, PrintOnParent, false)
 public:
  TfrxSubreport() : TfrxSubreport(nullptr) {}
  explicit TfrxSubreport(TComponent* AOwner);
  TfrxReportPage* Page() const { return page_; }
  void SetPage(TfrxReportPage* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TfrxReportPage* page_ = nullptr;
};

// Dot-matrix objects: kept and stored so that such reports load, never
// printed by this engine.
class TfrxDMPMemoView : public TfrxCustomMemoView {
  KALO_CLASS(TfrxDMPMemoView, TfrxCustomMemoView)
 public:
  using TfrxCustomMemoView::TfrxCustomMemoView;
  TfrxDMPMemoView() : TfrxDMPMemoView(nullptr) {}
};
class TfrxDMPLineView : public TfrxCustomLineView {
  KALO_CLASS(TfrxDMPLineView, TfrxCustomLineView)
 public:
  using TfrxCustomLineView::TfrxCustomLineView;
  TfrxDMPLineView() : TfrxDMPLineView(nullptr) {}
};
class TfrxDMPCommand : public TfrxView {
  KALO_CLASS(TfrxDMPCommand, TfrxView)
  KALO_FRX_VALUE(std::string, Command, "")
 public:
  using TfrxView::TfrxView;
  TfrxDMPCommand() : TfrxDMPCommand(nullptr) {}
};
