/*
 * Wraps Qt widgets as controls and adds layout and drawing of its own. Progress bars and scroll
 * boxes steer a matching Qt widget, while bevels, custom controls and paint boxes share one bare
 * widget whose paint event calls back into the control. Radio groups rebuild their Qt buttons from
 * a list of names whenever that list changes. Scroll boxes, radio groups and flow panels measure
 * or arrange their contents again when their bounds change.
 */
#include "platform/widgets/extctrls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/widgets/forms.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

namespace {

// A widget that its control paints.
class TPaintedWidget : public QWidget {
 public:
  // Set by the control's constructor to a lambda that holds the control's this pointer; while it
  // is empty the widget draws nothing.
  std::function<void(QPainter&)> paint;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (paint) paint(painter);
  }
};

}  // namespace

TProgressBar::TProgressBar(TComponent* AOwner)
    : TWinControl(AOwner, new QProgressBar), bar_(WidgetAs<QProgressBar>()) {
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  SetTabStop(false);
}

// While the busy bar runs, Qt's own range is 0..0, so the limits are read from and written to min_
// and max_ instead.
int32_t TProgressBar::Min() const { return marquee_ ? min_ : bar_->minimum(); }
void TProgressBar::SetMin(int32_t Value) {
  if (marquee_) {
    min_ = Value;
  } else {
    bar_->setMinimum(Value);
  }
}
int32_t TProgressBar::Max() const { return marquee_ ? max_ : bar_->maximum(); }
void TProgressBar::SetMax(int32_t Value) {
  if (marquee_) {
    max_ = Value;
  } else {
    bar_->setMaximum(Value);
  }
}
int32_t TProgressBar::Position() const { return bar_->value(); }
void TProgressBar::SetPosition(int32_t Value) {
  // Qt keeps the maximum at or above the minimum, which std::clamp needs. With a range of 0 to
  // 100, 130 becomes 100 and -5 becomes 0.
  if (!marquee_) bar_->setValue(std::clamp(Value, bar_->minimum(), bar_->maximum()));
}
void TProgressBar::SetMarquee(bool Value) {
  // Turning the busy bar on twice would save its range 0..0 over the real limits.
  if (Value == marquee_) return;
  if (Value) {
    min_ = bar_->minimum();
    max_ = bar_->maximum();
    bar_->setRange(0, 0);
  } else {
    bar_->setRange(min_, max_);
  }
  marquee_ = Value;
}

TScrollBox::TScrollBox(TComponent* AOwner)
    : TWinControl(AOwner, new QScrollArea), area_(WidgetAs<QScrollArea>()), inside_(new QWidget) {
  // The area scrolls inside_, whose size FitInside sets. With widgetResizable on, Qt would resize
  // it by rules of its own.
  area_->setWidget(inside_);
  area_->setWidgetResizable(false);
  // Qt itself scrolls a focused control into sight only when Tab moves
  // through the area's own widgets; the forms move the focus themselves.
  QObject::connect(qApp, &QApplication::focusChanged, area_,
                   [area = area_, inside = inside_](QWidget*, QWidget* now) {
                     // The new focus is null when it leaves the application.
                     if (now != nullptr && inside->isAncestorOf(now))
                       area->ensureWidgetVisible(now);
                   });
}

bool TScrollBox::HasVertScroll() const {
  // A hidden area shows no bar yet; one that scrolls its height only says
  // whether it will.
  if (heightOnly_) return area_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  return area_->verticalScrollBar()->isVisible();
}

void TScrollBox::SetScrollsHeightOnly(bool Value) {
  heightOnly_ = Value;
  area_->setHorizontalScrollBarPolicy(Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // FitInside forces the vertical bar on or off in the height-only mode, so Qt's own rule has to
  // be put back when the mode ends.
  if (!Value) area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FitInside();
  AlignControls();
}

void TScrollBox::SetLeastInsideHeight(int32_t Value) {
  if (Value == leastInside_) return;
  leastInside_ = Value;
  FitInside();
  AlignControls();
}

void TScrollBox::SetSingleBorder(bool Value) {
  singleBorder_ = Value;
  area_->setFrameShape(Value ? QFrame::StyledPanel : QFrame::NoFrame);
}

int32_t TScrollBox::HorzScrollPos() const { return area_->horizontalScrollBar()->value(); }
int32_t TScrollBox::VertScrollPos() const { return area_->verticalScrollBar()->value(); }

// Gives inside_ its size, which decides whether and how far the area can scroll. It has to run
// again after a child is added, the bounds change or the mode changes, since Qt does not resize
// inside_ here.
void TScrollBox::FitInside() {
  if (heightOnly_) {
    // Sized here, not by Qt: a hidden area lays out its bars only when it
    // is shown, and the card's size is settled before that.
    const QSize frame = area_->contentsRect().size();
    const bool bar = leastInside_ > frame.height();
    area_->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // With a frame of 200 by 150, a least height of 400 and a bar 17 wide, the inside becomes 183
    // by 400. With a least height of 150 there is no bar and it is 200 by 150.
    const int width = frame.width() - (bar ? Screen()->SystemMetric(smVScrollWidth) : 0);
    inside_->resize(std::max(width, 0), std::max(frame.height(), leastInside_));
    return;
  }
  // A hidden area lays out its viewport only when it is shown; until then
  // the viewport keeps a stale size that aligned children would take, so
  // the area's own inside stands for it.
  QSize size = area_->isVisible() ? area_->viewport()->size() : area_->contentsRect().size();
  int w = size.width(), h = size.height();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Aligned children follow the size of the inside; counting them would keep it from shrinking
    // again. The others stretch it: in a view 300 wide, a control at 280 with a width of 100 makes
    // the inside 380 wide.
    if (c->Align() != alNone) continue;
    w = std::max(w, c->Left() + c->Width());
    h = std::max(h, c->Top() + c->Height());
  }
  inside_->resize(w, h);
}

void TScrollBox::ScrollInView(TControl* AControl) {
  // Controls may have moved since the last fit, and the area can scroll only as far as inside_
  // reaches.
  FitInside();
  area_->ensureWidgetVisible(AControl->Widget(), 0, 0);
}

void TScrollBox::ChildAdded(TControl*) { FitInside(); }

void TScrollBox::Loaded() {
  TWinControl::Loaded();
  FitInside();
}

void TScrollBox::BoundsChanged() {
  // Sized before the base class acts, so that it finds ClientWidget at its new size.
  FitInside();
  TWinControl::BoundsChanged();
}

// --- TBevel --------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner, new TPaintedWidget) {
  WidgetAs<TPaintedWidget>()->paint = [this](QPainter& p) { Draw(p); };
  // Clicks pass through the bevel to what lies beneath it.
  Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TBevelShape Value) {
  shape_ = Value;
  Widget()->update();
}

void TBevel::SetStyle(TBevelStyle Value) {
  style_ = Value;
  Widget()->update();
}

void TBevel::Draw(QPainter& Painter) {
  QPalette palette = Widget()->palette();
  QColor dark = palette.color(QPalette::Dark), light = palette.color(QPalette::Light);
  // The first colour goes to the upper and left edges. Dark there and light opposite looks sunken;
  // the raised style swaps the two.
  QColor first = style_ == bsLowered ? dark : light, second = style_ == bsLowered ? light : dark;
  // These are the last pixel column and row, because Qt draws both ends of a line: a width of 100
  // runs from 0 to 99.
  int w = Width() - 1, h = Height() - 1;
  // Draws a groove or a ridge: one line in the first colour and a copy in the second, moved by dx
  // and dy.
  auto line = [&](int x1, int y1, int x2, int y2, int dx, int dy) {
    Painter.setPen(first);
    Painter.drawLine(x1, y1, x2, y2);
    Painter.setPen(second);
    Painter.drawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
  };
  switch (shape_) {
    case bsBox:
      Painter.setPen(first);
      Painter.drawLine(0, 0, w, 0);
      Painter.drawLine(0, 0, 0, h);
      Painter.setPen(second);
      Painter.drawLine(w, 0, w, h);
      Painter.drawLine(0, h, w, h);
      break;
    case bsFrame:
      Painter.setPen(first);
      // Both rectangles are one pixel short of the bounds and the second is shifted by one, so
      // that together they reach the last row and column and look like an etched frame.
      Painter.drawRect(0, 0, w - 1, h - 1);
      Painter.setPen(second);
      Painter.drawRect(1, 1, w - 1, h - 1);
      break;
    case bsTopLine:
      line(0, 0, w, 0, 0, 1);
      break;
    case bsBottomLine:
      // Starts one row up, so that the second line still falls on the last row; bsRightLine does
      // the same with columns.
      line(0, h - 1, w, h - 1, 0, 1);
      break;
    case bsLeftLine:
      line(0, 0, 0, h, 1, 0);
      break;
    case bsRightLine:
      line(w - 1, 0, w - 1, h, 1, 0);
      break;
    case bsSpacer:
      break;
  }
}

// --- TCustomControl ------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner, new TPaintedWidget), canvas_(MakeOwned<TCanvas>()) {
  WidgetAs<TPaintedWidget>()->paint = [this](QPainter& p) { PaintWidget(p); };
}

void TCustomControl::Invalidate() { Widget()->update(); }

void TCustomControl::PaintWidget(QPainter& Painter) {
  // The painter exists only during this paint event, so the canvas has to give it up again before
  // the method returns.
  canvas_->SetPainter(&Painter);
  GuardedPaint([&] { Paint(); });
  canvas_->SetPainter(nullptr);
}

// --- TPaintBox -----------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* AOwner)
    : TControl(AOwner, new TPaintedWidget), canvas_(MakeOwned<TCanvas>()) {
  WidgetAs<TPaintedWidget>()->paint = [this](QPainter& p) { Paint(p); };
}

void TPaintBox::Invalidate() { Widget()->update(); }

void TPaintBox::Paint(QPainter& Painter) {
  // Without a handler the box draws nothing and the canvas gets no painter.
  if (!onPaint_) return;
  canvas_->SetPainter(&Painter);
  GuardedPaint([&] { onPaint_(this); });
  canvas_->SetPainter(nullptr);
}

// --- TRadioGroup ---------------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TGroupBox(AOwner),
      items_(MakeOwned<TWidgetStrings>(TWidgetStrings::Access{
          [this] { return static_cast<int>(names_.size()); }, [this](int i) { return names_[i]; },
          [this](int i, const std::string& s) {
            // names_ is the list itself and the buttons only show it: an edit through Items
            // changes names_ first and then rebuilds the buttons from it.
            names_.insert(names_.begin() + i, s);
            ItemsChanged();
          },
          [this](int i) {
            names_.erase(names_.begin() + i);
            ItemsChanged();
          },
          [this] {
            names_.clear();
            ItemsChanged();
          }})),
      group_(new QButtonGroup) {
  // Qt sends idClicked for a click and not for setChecked, so a choice made through SetItemIndex
  // raises no Click. The index is stored first, so that a click handler reads the new choice.
  Connect(group_, &QButtonGroup::idClicked, [this](int id) {
    itemIndex_ = id;
    Click();
  });
}

TRadioGroup::~TRadioGroup() {
  // The group has no Qt parent and must be deleted here. The buttons go first, while the group and
  // the client widget they belong to still exist.
  for (QWidget* b : buttons_) delete b;
  delete group_;
}

void TRadioGroup::ItemsChanged() {
  for (QWidget* b : buttons_) delete b;
  buttons_.clear();
  for (int i = 0; i < static_cast<int>(names_.size()); ++i) {
    auto* b = new QRadioButton(ToQString(names_[i]), ClientWidget());
    // The id is the item's index, which idClicked hands back as the new choice.
    group_->addButton(b, i);
    b->setChecked(i == itemIndex_);
    // A child created under a parent that is already on screen stays hidden until it is shown.
    b->show();
    buttons_.push_back(b);
  }
  // A shorter list can lose the chosen item: with item 2 chosen and two items left, the choice
  // becomes -1. Clearing the list therefore drops the choice.
  if (itemIndex_ >= static_cast<int>(names_.size())) itemIndex_ = -1;
  ArrangeButtons();
}

void TRadioGroup::Loaded() {
  TGroupBox::Loaded();
  // Comes after the base class, because SetItemIndex merely stores the value again while csLoading
  // is set. The exchange empties storedIndex_, so that a later Loaded does not bring the old
  // choice back.
  if (storedIndex_ >= 0) SetItemIndex(std::exchange(storedIndex_, -1));
}

bool TRadioGroup::ItemEnabled(int32_t Index) const {
  return Index >= 0 && Index < static_cast<int>(buttons_.size()) && buttons_[Index]->isEnabled();
}

void TRadioGroup::SetItemEnabled(int32_t Index, bool Value) {
  if (Index >= 0 && Index < static_cast<int>(buttons_.size())) buttons_[Index]->setEnabled(Value);
}

void TRadioGroup::SetItemIndex(int32_t Value) {
  // The items may not have been read yet, and the range check below would turn a good index into
  // -1, so the value waits in storedIndex_ for Loaded.
  if ((ComponentState() & csLoading) != 0) {
    storedIndex_ = Value;
    return;
  }
  if (Value < -1 || Value >= static_cast<int>(names_.size())) Value = -1;
  itemIndex_ = Value;
  group_->setExclusive(false);  // so that none may be checked
  for (size_t i = 0; i < buttons_.size(); ++i)
    static_cast<QRadioButton*>(buttons_[i])->setChecked(static_cast<int>(i) == Value);
  group_->setExclusive(true);
}

void TRadioGroup::SetColumns(int32_t Value) {
  columns_ = std::max(Value, 1);
  ArrangeButtons();
}

void TRadioGroup::BoundsChanged() {
  TGroupBox::BoundsChanged();
  ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  // Rounded up and filled column by column: five buttons in two columns need three rows, and
  // button 3 starts the second column. The early return keeps rows above zero, and SetColumns
  // keeps the divisor at least 1.
  int rows = (static_cast<int>(buttons_.size()) + columns_ - 1) / columns_;
  int top = 18, left = 8;
  int w = std::max((Width() - 2 * left) / columns_, 1);
  int h = std::max((Height() - top - 4) / rows, 1);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
    // In a group 216 wide and 112 high, those five buttons get cells of 100 by 30, so button 4
    // lies at 108, 48 and is 24 high.
    buttons_[i]->setGeometry(left + col * w, top + row * h, w, std::min(h, 24));
  }
}

// --- TFlowPanel ----------------------------------------------------------------

void TFlowPanel::ArrangeControls() {
  int x = 0, y = 0, rowHeight = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    // A control wider than the panel is not wrapped when it already starts a row, which would gain
    // nothing. In a panel 100 wide, three controls 40 wide and 20, 30 and 20 high put the third at
    // 0, 30.
    if (x > 0 && x + c->Width() > Width()) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    c->SetBounds(x, y, c->Width(), c->Height());
    x += c->Width();
    rowHeight = std::max(rowHeight, c->Height());
  }
}

void TFlowPanel::Loaded() {
  TPanel::Loaded();
  ArrangeControls();
}

void TFlowPanel::ChildAdded(TControl*) { ArrangeControls(); }

void TFlowPanel::BoundsChanged() {
  TPanel::BoundsChanged();
  ArrangeControls();
}

// --- TStaticText ---------------------------------------------------------------

TStaticText::TStaticText(TComponent* AOwner) : TLabel(AOwner) {
  WidgetAs<QLabel>()->setFrameStyle(QFrame::NoFrame);
}

KALO_PUBLISHED(TProgressBar) {
  // These defaults repeat what the constructor and the step_ field start with, so the two places
  // have to change together.
  p.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  p.Property("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  p.Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  p.Property("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

KALO_PUBLISHED(TBevel) {
  p.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
  p.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

KALO_PUBLISHED(TPaintBox) {
  p.Event<TNotifyEvent>("OnPaint", "TNotifyEvent", &TPaintBox::OnPaint, &TPaintBox::SetOnPaint);
}

KALO_PUBLISHED(TRadioGroup) {
  p.Property("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
  p.Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
  p.Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
}

KALO_WIDGET_CLASS(TProgressBar);
KALO_WIDGET_CLASS(TScrollBox);
KALO_WIDGET_CLASS(TBevel);
KALO_WIDGET_CLASS(TPaintBox);
KALO_WIDGET_CLASS(TRadioGroup);
KALO_WIDGET_CLASS(TFlowPanel);
KALO_WIDGET_CLASS(TStaticText);
