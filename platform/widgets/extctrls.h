// Progress bars, scroll boxes, bevels, paint boxes, radio groups, flow
// panels and static texts.
#pragma once

#include "platform/classes/lists.h"
#include "platform/widgets/stdctrls.h"

class QProgressBar;
class QScrollArea;
class QFrame;
class QButtonGroup;
class QPainter;

class TProgressBar : public TWinControl {
  KALO_CLASS(TProgressBar, TWinControl)
 public:
  TProgressBar() : TProgressBar(nullptr) {}
  explicit TProgressBar(TComponent* AOwner);

  int32_t Min() const;
  void SetMin(int32_t Value);
  int32_t Max() const;
  void SetMax(int32_t Value);
  // Kept within Min and Max.
  int32_t Position() const;
  void SetPosition(int32_t Value);
  int32_t Step() const { return step_; }
  void SetStep(int32_t Value) { step_ = Value; }
  void StepIt() { StepBy(step_); }
  void StepBy(int32_t Delta) { SetPosition(Position() + Delta); }
  // A running bar without a position (Qt's busy bar, range 0..0). Min and
  // Max keep their values for when it stops; positions are ignored meanwhile.
  bool Marquee() const { return marquee_; }
  void SetMarquee(bool Value);

 private:
  QProgressBar* bar_;
  int32_t step_ = 10;
  bool marquee_ = false;
  int32_t min_ = 0;
  int32_t max_ = 100;
};

// A panel that scrolls when its controls reach beyond it. A control that
// takes the focus inside it is scrolled into sight, however the focus came
// there (a click, Tab, the program).
class TScrollBox : public TWinControl {
  KALO_CLASS(TScrollBox, TWinControl)
 public:
  TScrollBox() : TScrollBox(nullptr) {}
  explicit TScrollBox(TComponent* AOwner);

  QWidget* ClientWidget() const override { return inside_; }
  bool HasVertScroll() const override;
  // A one-line frame round the box (on by default); off, none.
  bool SingleBorder() const { return singleBorder_; }
  void SetSingleBorder(bool Value);
  // How far the inside is scrolled.
  int32_t HorzScrollPos() const;
  int32_t VertScrollPos() const;
  // Scrolls so that the control is in sight.
  void ScrollInView(TControl* AControl);
  // Grows the inside to hold every control.
  void FitInside();
  void Loaded() override;
  // A box that scrolls its height only: its inside is as wide as the box
  // (less the vertical bar while that shows), so aligned controls follow
  // the box's width, and at least LeastInsideHeight tall; the bar shows
  // exactly while the box is lower than that. Off by default.
  bool ScrollsHeightOnly() const { return heightOnly_; }
  void SetScrollsHeightOnly(bool Value);
  int32_t LeastInsideHeight() const { return leastInside_; }
  void SetLeastInsideHeight(int32_t Value);

 protected:
  void ChildAdded(TControl* Child) override;
  void BoundsChanged() override;

 private:
  QScrollArea* area_;
  QWidget* inside_;
  bool singleBorder_ = true;
  bool heightOnly_ = false;
  int32_t leastInside_ = 0;
};

enum TBevelShape : uint8_t {
  bsBox,
  bsFrame,
  bsTopLine,
  bsBottomLine,
  bsLeftLine,
  bsRightLine,
  bsSpacer
};
KALO_ENUM_TYPE(TBevelShape, "TBevelShape",
               {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine",
                "bsSpacer"})
enum TBevelStyle : uint8_t { bsLowered, bsRaised };
KALO_ENUM_TYPE(TBevelStyle, "TBevelStyle", {"bsLowered", "bsRaised"})

// A sunken or raised box or line.
class TBevel : public TControl {
  KALO_CLASS(TBevel, TControl)
 public:
  TBevel() : TBevel(nullptr) {}
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle Value);

 private:
  void Draw(QPainter& Painter);
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// A windowed control that draws itself: Paint draws on Canvas whenever the
// widget is painted; its children lie above the drawing.
class TCustomControl : public TWinControl {
  KALO_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* AOwner);
  // Valid while Paint runs.
  TCanvas* Canvas() const { return canvas_.get(); }
  // Paints again soon.
  void Invalidate();

 protected:
  virtual void Paint() {}

 private:
  void PaintWidget(QPainter& Painter);
  Owned<TCanvas> canvas_;
};

// Paints itself through OnPaint on its Canvas.
class TPaintBox : public TControl {
  KALO_CLASS(TPaintBox, TControl)
 public:
  TPaintBox() : TPaintBox(nullptr) {}
  explicit TPaintBox(TComponent* AOwner);
  // Valid while OnPaint runs.
  TCanvas* Canvas() const { return canvas_.get(); }
  TNotifyEvent OnPaint() const { return onPaint_; }
  void SetOnPaint(TNotifyEvent Value) { onPaint_ = Value; }
  // Paints again soon.
  void Invalidate();

 private:
  void Paint(QPainter& Painter);
  Owned<TCanvas> canvas_;
  TNotifyEvent onPaint_;
};

// A group of radio buttons made from Items, in Columns; ItemIndex is the
// chosen one (-1: none), and a choice raises the click.
class TRadioGroup : public TGroupBox {
  KALO_CLASS(TRadioGroup, TGroupBox)
 public:
  TRadioGroup() : TRadioGroup(nullptr) {}
  explicit TRadioGroup(TComponent* AOwner);
  ~TRadioGroup() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* Value) { items_->Assign(Value); }
  int32_t ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int32_t Value);
  int32_t Columns() const { return columns_; }
  void SetColumns(int32_t Value);
  // Whether the choice Index may be taken (out of range: false; Items
  // made anew are all enabled).
  bool ItemEnabled(int32_t Index) const;
  void SetItemEnabled(int32_t Index, bool Value);
  // A stream may give ItemIndex before Items.
  void Loaded() override;

 protected:
  void BoundsChanged() override;

 private:
  void ItemsChanged();
  void ArrangeButtons();
  std::vector<std::string> names_;
  Owned<TWidgetStrings> items_;
  std::vector<QWidget*> buttons_;
  QButtonGroup* group_;
  int32_t itemIndex_ = -1;
  int32_t storedIndex_ = -1;
  int32_t columns_ = 1;
};

// A panel that puts its controls one after another, left to right, and
// goes on in the next row when a row is full.
class TFlowPanel : public TPanel {
  KALO_CLASS(TFlowPanel, TPanel)
 public:
  TFlowPanel() : TFlowPanel(nullptr) {}
  explicit TFlowPanel(TComponent* AOwner) : TPanel(AOwner) {}
  void ArrangeControls();
  void Loaded() override;

 protected:
  void ChildAdded(TControl* Child) override;
  void BoundsChanged() override;
};

// A caption with a frame that takes no focus.
class TStaticText : public TLabel {
  KALO_CLASS(TStaticText, TLabel)
 public:
  TStaticText() : TStaticText(nullptr) {}
  explicit TStaticText(TComponent* AOwner);
};
