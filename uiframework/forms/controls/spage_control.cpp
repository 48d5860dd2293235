#include "uiframework/forms/controls/spage_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

#include "core/bus/bus.h"
#include "platform/widgets/published.h"
#include "platform/widgets/widget_classes.h"

// Qt's tab bar, with the control's painting after its own. The control sets
// the step and clears it before it dies (Qt may still paint the bar later).
class TSPageControl::TabBar : public QTabBar {
 public:
  TabBar() {
    setMovable(true);  // reordering by dragging
    setElideMode(Qt::ElideNone);
  }
  std::function<void(QPainter&)> PaintOver;

 protected:
  void paintEvent(QPaintEvent* Event) override {
    QTabBar::paintEvent(Event);
    if (!PaintOver) return;
    QPainter painter(this);
    PaintOver(painter);
  }
};

namespace {

// A tab widget that takes its tab bar from outside (Qt keeps setTabBar
// protected).
class TabsWithBar : public QTabWidget {
 public:
  explicit TabsWithBar(QTabBar* Bar) { setTabBar(Bar); }
};

// The room that a closable tab keeps free for its box; transparent, so that
// presses on the box reach the tab bar.
QWidget* BoxRoom(int Size) {
  auto* room = new QWidget;
  room->setFixedSize(Size + 7, Size);
  room->setAttribute(Qt::WA_TransparentForMouseEvents);
  return room;
}

void DefaultClosePage(void* Self, TComEvent& Event) {
  auto* control = static_cast<TSPageControl*>(Self);
  if (TTabSheet* sheet = control->Pages(*static_cast<int*>(Event.Data))) sheet->Free();
}

}  // namespace

TSPageControl::TSPageControl(TComponent* AOwner)
    : TPageControl(AOwner, new TabsWithBar(new TabBar)) {
  bar_ = static_cast<TabBar*>(Tabs()->tabBar());
  bar_->PaintOver = [this](QPainter& Painter) { GuardedPaint([&] { PaintOver(Painter); }); };
  AddInputWidget(bar_);
}

TSPageControl::~TSPageControl() { bar_->PaintOver = nullptr; }

TSTabSheet* TSPageControl::GetCloseButtonMouseDownTab() const {
  return pressed_->InstanceAs<TSTabSheet>();
}

int TSPageControl::BoxSize() const {
  // The font's size in points, as the box has always been sized.
  const int points = bar_->font().pointSize();
  return points > 0 ? points : bar_->fontMetrics().height() * 2 / 3;
}

TRect TSPageControl::TabRect(int Index) const {
  const QRect r = bar_->tabRect(Index).translated(bar_->pos());
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int TSPageControl::TabAt(int X, int Y) const { return bar_->tabAt(QPoint(X, Y) - bar_->pos()); }

namespace {

// The close box of a tab at Rect: centred vertically, 5 pixels from the
// right; an inactive tab's box 2 pixels lower and further right.
TRect BoxIn(const TRect& Rect, int Size, bool Active) {
  const int shift = Active ? 0 : 2;
  const int top = Rect.Top + (Rect.Bottom - Rect.Top) / 2 - Size / 2 + shift;
  const int right = Rect.Right - 5 + shift;
  return {right - Size, top, right, top + Size};
}

bool Contains(const TRect& R, const QPoint& P) {
  return P.x() >= R.Left && P.x() < R.Right && P.y() >= R.Top && P.y() < R.Bottom;
}

}  // namespace

bool TSPageControl::InCloseRect(TSTabSheet* Sheet, const QPoint& At) const {
  const int index = Sheet != nullptr && !onDrawTab_ ? Sheet->PageIndex() : -1;
  if (index < 0) return false;
  return Contains(BoxIn(TabRect(index), BoxSize(), index == ActivePageIndex()), At);
}

void TSPageControl::PaintOver(QPainter& Painter) {
  Painter.translate(-bar_->pos());  // control coordinates from here
  const int size = BoxSize();
  for (int i = 0; i < PageCount(); ++i) {
    auto* sheet = dynamic_cast<TSTabSheet*>(Pages(i));
    const TRect tab = TabRect(i);
    const bool active = i == ActivePageIndex();
    if (onDrawTab_) {
      if (sheet != nullptr) sheet->closeRect_ = TRect();
      TCanvas canvas;
      canvas.SetPainter(&Painter);
      onDrawTab_(this, &canvas, i, tab, active);
      canvas.SetPainter(nullptr);
      continue;
    }
    if (sheet == nullptr) continue;
    const TRect r = sheet->closeRect_ = BoxIn(tab, size, active);
    const bool pressed = pressedLook_ && sheet == GetCloseButtonMouseDownTab();
    Painter.setPen(QPen(pressed ? QColor(Qt::red) : QColor(128, 128, 128), pressed ? 3 : 2));
    Painter.drawLine(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    Painter.drawLine(r.Left + 1, r.Bottom - 1, r.Right - 1, r.Top + 1);
  }
}

void TSPageControl::SetPressedLook(bool Value) {
  if (pressedLook_ == Value) return;
  pressedLook_ = Value;
  bar_->update();
}

void TSPageControl::ReserveBoxRoom(int Index) {
  bar_->setTabButton(Index, QTabBar::RightSide, onDrawTab_ ? nullptr : BoxRoom(BoxSize()));
}

void TSPageControl::ChildAdded(TControl* Child) {
  TPageControl::ChildAdded(Child);
  if (auto* sheet = dynamic_cast<TSTabSheet*>(Child)) ReserveBoxRoom(sheet->PageIndex());
}

void TSPageControl::SetOnDrawTab(TDrawTabEvent Value) {
  onDrawTab_ = Value;
  for (int i = 0; i < PageCount(); ++i)
    if (dynamic_cast<TSTabSheet*>(Pages(i)) != nullptr) ReserveBoxRoom(i);
  bar_->update();
}

void TSPageControl::SendClosePage(int Index) {
  int index = Index;
  SendEventEx(this, kEvSPageControlClosePage, &index, ProcToEventHandler(this, &DefaultClosePage));
}

void TSPageControl::ChangeActivePage(TTabSheet* Page) { SetActivePage(Page); }

bool TSPageControl::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(Event);
      const QPoint at = EventPoint(e->position());
      const int index = TabAt(at.x(), at.y());
      if (e->button() == Qt::MiddleButton && e->buttons() == Qt::MiddleButton) {
        if (index < 0) break;
        SendClosePage(index);  // without selecting the tab first
        return true;
      }
      auto* sheet = index >= 0 ? dynamic_cast<TSTabSheet*>(Pages(index)) : nullptr;
      if (e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton &&
          InCloseRect(sheet, at)) {
        pressed_->set_Instance(sheet);
        pressedLook_ = false;
        SetPressedLook(true);
        return true;  // the tab is not selected
      }
      // A double click on a tab is no double click of the control: that
      // one means the room beside the tabs.
      if (Event->type() == QEvent::MouseButtonDblClick && index >= 0) return true;
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(Event);
      TSTabSheet* sheet = GetCloseButtonMouseDownTab();
      if (sheet == nullptr || !(e->buttons() & Qt::LeftButton)) break;
      SetPressedLook(InCloseRect(sheet, EventPoint(e->position())));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(Event);
      TSTabSheet* sheet = GetCloseButtonMouseDownTab();
      if (sheet == nullptr || e->button() != Qt::LeftButton) break;
      const bool close = InCloseRect(sheet, EventPoint(e->position()));
      pressed_->set_Instance(nullptr);
      SetPressedLook(false);
      bar_->update();
      if (close) SendClosePage(sheet->PageIndex());
      return true;
    }
    case QEvent::Leave:
      SetPressedLook(false);
      break;
    default:
      break;
  }
  return TPageControl::WidgetEvent(Event);
}

KALO_PUBLISHED(TSTabSheet) {}
KALO_PUBLISHED(TSPageControl) {}
KALO_WIDGET_CLASS(TSTabSheet);
KALO_WIDGET_CLASS(TSPageControl);
