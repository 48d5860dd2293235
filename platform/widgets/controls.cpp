#include "platform/widgets/controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/rtl/logging.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/safe_free.h"

namespace {

// A key press on its way up the widgets: Qt offers a key that a widget left
// to its parent, as the same event, up to the window. A form that previews
// keys sees each key once, at the first control on the way (UI thread only).
struct TKeyWalk {
  QEvent* Event = nullptr;
  int Key = 0;
  QPointer<QWidget> Last;  // the widget that saw it last
  bool Previewed = false;
  // The previewing form had the key down.
  bool DownPreviewed = false;
};
TKeyWalk g_keyWalk;

// Notes that Widget sees the key event: the walk goes on when the event is
// the one a widget below it saw last, otherwise a new walk starts.
void FollowKeyWalk(QWidget* widget, QEvent* event) {
  int key = static_cast<QKeyEvent*>(event)->key();
  bool goesOn = g_keyWalk.Event == event && g_keyWalk.Key == key && g_keyWalk.Last != nullptr &&
                widget->isAncestorOf(g_keyWalk.Last);
  if (!goesOn) g_keyWalk = TKeyWalk{event, key, nullptr, false};
  g_keyWalk.Last = widget;
}

// The widget whose event a control is handling now (the widget, a viewport
// or another input widget): positions are mapped from it.
QWidget* g_inputWidget = nullptr;

}  // namespace

// Hands the events of the control's input widgets to the control.
class TControlFilter : public QObject {
 public:
  explicit TControlFilter(TControl* control) : control_(control) {}

  // Starts watching Widget (once).
  void Watch(QWidget* widget) {
    if (widget == nullptr || std::find(watched_.begin(), watched_.end(), widget) != watched_.end())
      return;
    watched_.push_back(widget);
    widget->installEventFilter(this);
    // Every control may take a drop; its drag-over answer decides.
    widget->setAcceptDrops(true);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (std::find(watched_.begin(), watched_.end(), watched) == watched_.end()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Qt passes an event that an inner widget left on to its parent.
    if (PassedOn(widget, event)) return false;
    last_ = TLastEvent{event, event->type(), widget};
    bool keyPress = event->type() == QEvent::KeyPress;
    if (keyPress) FollowKeyWalk(widget, event);
    bool consumed = true;
    QWidget* outerInput = g_inputWidget;
    g_inputWidget = widget;
    {
      TDispatchScope scope(control_);
      try {
        TMessage message = MessageOf(event);
        control_->Dispatch(message);
        consumed = message.Result != 0;
      } catch (...) {
        Application()->HandleException(control_);
      }
    }
    g_inputWidget = outerInput;
    // A consumed key goes no further, and the window is its last stop.
    if (keyPress && (consumed || control_->Widget()->isWindow())) g_keyWalk = TKeyWalk{};
    return consumed;
  }

 private:
  // The last event the control handled, so that the same event passed on
  // from an inner input widget to an outer one is handled once.
  struct TLastEvent {
    QEvent* Event = nullptr;
    QEvent::Type Type = QEvent::None;
    QPointer<QWidget> Watched;
  };

  bool PassedOn(QWidget* widget, QEvent* event) const {
    return last_.Event == event && last_.Type == event->type() && last_.Watched != nullptr &&
           last_.Watched != widget && widget->isAncestorOf(last_.Watched);
  }

  TControl* control_;
  TLastEvent last_;
  // The widget and its inner input widgets; all die with the widget.
  std::vector<QObject*> watched_;
};

namespace {

TMouseButton MouseButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbLeft;
  }
}

// The drag under way inside the program: its control and the number that
// its payload carries, so that a payload of an earlier drag finds nothing.
const QString kDragFormat = QStringLiteral("application/x-kalo-control-drag");
TControl* g_dragSource = nullptr;
uint64_t g_dragSerial = 0;

}  // namespace

QMimeData* DragData(TControl* Source) {
  g_dragSource = Source;
  auto* data = new QMimeData;
  data->setData(kDragFormat, QByteArray::number(static_cast<qulonglong>(++g_dragSerial)));
  return data;
}

TControl* DragSourceOf(const QMimeData* Data) {
  if (Data == nullptr || !Data->hasFormat(kDragFormat)) return nullptr;
  bool ok = false;
  qulonglong serial = Data->data(kDragFormat).toULongLong(&ok);
  return ok && serial == g_dragSerial ? g_dragSource : nullptr;
}

uint16_t VirtualKeyOf(int key) {
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
    return static_cast<uint16_t>(key);  // the same codes as the virtual keys
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    default:
      return 0;
  }
}

QKeySequence KeySequenceOf(uint16_t shortCut) {
  uint16_t vk = shortCut & 0xFF;
  if (vk == 0) return QKeySequence();
  int key = 0;
  if (vk >= VK_F1 && vk < VK_F1 + 24) key = Qt::Key_F1 + (vk - VK_F1);
  for (int candidate :
       {int(vk), int(Qt::Key_Backspace), int(Qt::Key_Tab), int(Qt::Key_Return), int(Qt::Key_Escape),
        int(Qt::Key_Space), int(Qt::Key_PageUp), int(Qt::Key_PageDown), int(Qt::Key_End),
        int(Qt::Key_Home), int(Qt::Key_Left), int(Qt::Key_Up), int(Qt::Key_Right),
        int(Qt::Key_Down), int(Qt::Key_Insert), int(Qt::Key_Delete)})
    if (key == 0 && VirtualKeyOf(candidate) == vk) key = candidate;
  if (key == 0) return QKeySequence();
  Qt::KeyboardModifiers mods;
  if (shortCut & 0x2000) mods |= Qt::ShiftModifier;
  if (shortCut & 0x4000) mods |= Qt::ControlModifier;
  if (shortCut & 0x8000) mods |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

uint16_t ShortCutOf(const QKeySequence& Sequence) {
  if (Sequence.isEmpty()) return 0;
  QKeyCombination combination = Sequence[0];
  uint16_t vk = VirtualKeyOf(combination.key());
  if (vk == 0) return 0;
  Qt::KeyboardModifiers mods = combination.keyboardModifiers();
  return vk | (mods & Qt::ShiftModifier ? 0x2000 : 0) | (mods & Qt::ControlModifier ? 0x4000 : 0) |
         (mods & Qt::AltModifier ? 0x8000 : 0);
}

namespace {

// The virtual key of a key event: the numeric keypad's plus and minus have
// keys of their own.
uint16_t KeyOf(const QKeyEvent* Event) {
  if ((Event->modifiers() & Qt::KeypadModifier) != 0) {
    if (Event->key() == Qt::Key_Plus) return VK_ADD;
    if (Event->key() == Qt::Key_Minus) return VK_SUBTRACT;
    if (Event->key() == Qt::Key_Asterisk) return VK_MULTIPLY;
  }
  return VirtualKeyOf(Event->key());
}

}  // namespace

TMessage MessageOf(QEvent* Event) {
  TMessage m;
  m.Event = Event;
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      m.Msg = Event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
      m.WParam = KeyOf(static_cast<QKeyEvent*>(Event));
      break;
    case QEvent::MouseButtonPress:
      m.Msg = WM_LBUTTONDOWN;
      break;
    case QEvent::MouseButtonRelease:
      m.Msg = WM_LBUTTONUP;
      break;
    case QEvent::Wheel:
      m.Msg = WM_MOUSEWHEEL;
      break;
    case QEvent::ContextMenu:
      m.Msg = WM_CONTEXTMENU;
      break;
    case QEvent::Close:
      m.Msg = WM_CLOSE;
      break;
    default:
      m.Msg = kMsgQtEvent + static_cast<uint32_t>(Event->type());
      break;
  }
  return m;
}

TShiftState ShiftStateOf(int modifiers, int buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// --- TControl --------------------------------------------------------------

namespace {

// The application list's entry of kEvAppFontChange, kept current by one
// handler on the list for all controls (one per control made loading a
// large form quadratic): nil while nobody listens there.
struct TFontEntryCache {
  TSBaseClass* List = nullptr;
  TEventInfo* Entry = nullptr;
};
TFontEntryCache g_fontEntry;

void FontListChanged(void*, TComEvent& event) {
  auto* change = static_cast<TEvent_EventListChange*>(event.Data);
  if (change->EventId == kEvAppFontChange) g_fontEntry.Entry = change->Info;
}

void FontListFreed(void*, TComEvent&) { g_fontEntry = TFontEntryCache{}; }

// Starts following the list that exists now, once per list.
TSBaseClass* WatchFontEntry() {
  TSBaseClass* list = AppEventList();
  if (list == nullptr || list == g_fontEntry.List) return list;
  g_fontEntry = TFontEntryCache{list, GetEventInfo(list, kEvAppFontChange)};
  InstallEventHandler(list, kEvEventListChange, TComEventHandler::FromFunction<&FontListChanged>());
  InstallEventHandler(list, kEvBeforeFree, TComEventHandler::FromFunction<&FontListFreed>());
  return list;
}

}  // namespace

TControl::TControl(TComponent* AOwner, QWidget* Widget)
    : TComponent(AOwner),
      widget_(Widget),
      filter_(new TControlFilter(this)),
      font_(MakeOwned<TFont>()) {
  WatchInputWidgets();
  font_->OnChange = TNotifyEvent::Bind<&TControl::FontChanged>(this);
  constraints_->OnChange = TNotifyEvent::Bind<&TControl::ConstraintsChanged>(this);
  margins_->OnChange = TNotifyEvent::Bind<&TControl::MarginsChanged>(this);
  // Only a list that exists is watched: a control made before it never
  // raises the font event.
  watchedList_ = WatchFontEntry();
}

QObject* TControl::FilterObject() const { return filter_; }

void TControl::AddInputWidget(QWidget* Inner) { filter_->Watch(Inner); }

void TControl::WatchInputWidgets() {
  filter_->Watch(widget_);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget_)) filter_->Watch(area->viewport());
  filter_->Watch(widget_->focusProxy());
}

QPoint TControl::EventPoint(const QPointF& At) const {
  QPoint p = At.toPoint();
  if (g_inputWidget == nullptr || g_inputWidget == widget_ || !widget_->isAncestorOf(g_inputWidget))
    return p;
  return g_inputWidget->mapTo(widget_, p);
}

void TControl::FontChanged(TObject*) {
  TEvent_Control_FontChange data{this};
  TEventInfo* entry =
      watchedList_ != nullptr && watchedList_ == g_fontEntry.List ? g_fontEntry.Entry : nullptr;
  SendEventDirectlyEx(entry, &data, TComEventHandler::Bind<&TControl::DefaultFontChange>(this));
}

void TControl::DefaultFontChange(TComEvent&) {
  widget_->setFont(font_->ToQFont());
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(font_->Color()));
  palette.setColor(QPalette::Text, ToQColor(font_->Color()));
  widget_->setPalette(palette);
}

int32_t MulDivRound(int32_t value, int32_t m, int32_t d) {
  return static_cast<int32_t>(std::lround(static_cast<double>(value) * m / d));
}

int32_t GetMinFormFontSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  double dpi = screen == nullptr ? 96.0 : screen->logicalDotsPerInchX();
  return static_cast<int32_t>(std::lround(11.0 * 72.0 / dpi));
}

TControl::~TControl() {
  if (g_dragSource == this) g_dragSource = nullptr;
  LogFailureOf("leaving the parent control", [&] {
    if (parent_ != nullptr) {
      auto& list = parent_->controls_;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
  });
  delete widget_;
  delete filter_;
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  for (TWinControl* p = AParent; p != nullptr; p = p->Parent())
    if (p == this)
      throw EInvalidOperation("Элемент управления не может быть родителем самого себя");
  TEvent_Control_ParentChange data{AParent};
  SendEventDirectlyEx(parentEntry_, &data,
                      TComEventHandler::Bind<&TControl::DefaultParentChange>(this));
}

void TControl::DefaultParentChange(TComEvent& event) {
  TWinControl* next = static_cast<TEvent_Control_ParentChange*>(event.Data)->NewParent;
  if (parent_ != nullptr) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = next;
  QRect geometry = widget_->geometry();
  widget_->setParent(next == nullptr ? nullptr : next->ClientWidget());
  widget_->setGeometry(geometry);
  KeepAnchorGaps();
  // A subclass may have given the widget its focus proxy by now.
  WatchInputWidgets();
  ApplyShowHint();
  if (next != nullptr) {
    next->controls_.push_back(this);
    widget_->setVisible(visible_);
    next->ChildAdded(this);
    if (align_ != alNone) next->AlignControls();
  }
}

void TControl::SetAlign(TAlign Value) {
  if (Value == align_) return;
  align_ = Value;
  if (parent_ != nullptr) parent_->AlignControls();
}

int32_t TControl::Left() const { return widget_->x(); }
int32_t TControl::Top() const { return widget_->y(); }
int32_t TControl::Width() const { return widget_->width(); }
int32_t TControl::Height() const { return widget_->height(); }
void TControl::SetLeft(int32_t Value) { SetBounds(Value, Top(), Width(), Height()); }
void TControl::SetTop(int32_t Value) { SetBounds(Left(), Value, Width(), Height()); }
void TControl::SetWidth(int32_t Value) { SetBounds(Left(), Top(), Value, Height()); }
void TControl::SetHeight(int32_t Value) { SetBounds(Left(), Top(), Width(), Value); }

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // Qt keeps the size inside the widget's minimum and maximum.
  widget_->setGeometry(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
  if (!followingAnchors_) KeepAnchorGaps();
  BoundsChanged();
}

void TControl::SetAnchors(TAnchors Value) {
  anchors_ = Value;
  KeepAnchorGaps();
}

void TControl::KeepAnchorGaps() {
  if (parent_ == nullptr) return;
  QRect inside = parent_->ClientWidget()->rect();
  rightGap_ = inside.width() - (Left() + Width());
  bottomGap_ = inside.height() - (Top() + Height());
}

void TControl::FollowAnchors(int32_t ParentWidth, int32_t ParentHeight) {
  int32_t left = Left(), top = Top(), width = Width(), height = Height();
  if (anchors_ & (1 << akRight)) {
    if (anchors_ & (1 << akLeft))
      width = ParentWidth - rightGap_ - left;
    else
      left = ParentWidth - rightGap_ - width;
  }
  if (anchors_ & (1 << akBottom)) {
    if (anchors_ & (1 << akTop))
      height = ParentHeight - bottomGap_ - top;
    else
      top = ParentHeight - bottomGap_ - height;
  }
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  // The gaps stay as they were: a size cut at zero must not move them.
  followingAnchors_ = true;
  try {
    SetBounds(left, top, width, height);
  } catch (...) {
    followingAnchors_ = false;
    throw;
  }
  followingAnchors_ = false;
}

void TControlSizes::Set(int Index, int32_t Value) {
  if (values_[Index] == Value) return;
  values_[Index] = std::max(Value, 0);
  if (OnChange) OnChange(this);
}

void TControlSizes::Assign(TPersistent* Source) {
  if (Source == nullptr || Source->ClassType() != ClassType()) {
    TPersistent::Assign(Source);
    return;
  }
  std::copy(std::begin(static_cast<TControlSizes*>(Source)->values_),
            std::end(static_cast<TControlSizes*>(Source)->values_), std::begin(values_));
  if (OnChange) OnChange(this);
}

TMargins::TMargins() {
  for (int i = 0; i < 4; ++i) Set(i, 3);
}

void TMargins::SetBounds(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
  SetLeft(ALeft);
  SetTop(ATop);
  SetRight(ARight);
  SetBottom(ABottom);
}

void TControl::SetAlignWithMargins(bool Value) {
  if (Value == alignWithMargins_) return;
  alignWithMargins_ = Value;
  if (parent_ != nullptr && align_ != alNone) parent_->AlignControls();
}

void TControl::MarginsChanged(TObject*) {
  if (alignWithMargins_ && parent_ != nullptr && align_ != alNone) parent_->AlignControls();
}

void TControl::ConstraintsChanged(TObject*) {
  const TSizeConstraints& c = *constraints_;
  widget_->setMinimumSize(c.MinWidth(), c.MinHeight());
  widget_->setMaximumSize(c.MaxWidth() > 0 ? c.MaxWidth() : QWIDGETSIZE_MAX,
                          c.MaxHeight() > 0 ? c.MaxHeight() : QWIDGETSIZE_MAX);
  // Qt has brought the size inside the limits; the children follow.
  SetBounds(Left(), Top(), Width(), Height());
}

void TControl::SetCaption(const std::string& Value) {
  // Compared with what the control shows: the user may have typed since.
  if (Value == Caption() && Value == caption_) return;
  caption_ = Value;
  CaptionChanged();
}

void TControl::SetVisible(bool Value) {
  visible_ = Value;
  // A control without a parent is shown only as a window (forms say when).
  if (parent_ != nullptr || !Value) widget_->setVisible(Value);
}

bool TControl::Showing() const { return widget_->isVisible(); }
bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool Value) { widget_->setEnabled(Value); }
void TControl::SetHint(const std::string& Value) {
  ToQString(Value);  // refuses text that the desktop cannot show before keeping it
  hint_ = Value;
  ApplyShowHint();
}

bool TControl::ShowHint() const {
  if (!parentShowHint_) return showHint_;
  return parent_ == nullptr || parent_->ShowHint();
}

void TControl::SetShowHint(bool Value) {
  showHint_ = Value;
  parentShowHint_ = false;
  ApplyShowHint();
}

void TControl::SetParentShowHint(bool Value) {
  if (Value == parentShowHint_) return;
  if (!Value) showHint_ = ShowHint();  // goes on as it showed
  parentShowHint_ = Value;
  ApplyShowHint();
}

void TControl::ApplyShowHint() {
  widget_->setToolTip(ShowHint() ? ToQString(hint_) : QString());
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (TControl* c : w->controls_)
      if (c->parentShowHint_) c->ApplyShowHint();
}

TBiDiMode TControl::BiDiMode() const {
  if (!parentBiDiMode_ || parent_ == nullptr) return biDiMode_;
  return parent_->BiDiMode();
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  biDiMode_ = Value;
  parentBiDiMode_ = false;
  ApplyBiDiMode();
}

void TControl::SetParentBiDiMode(bool Value) {
  if (Value == parentBiDiMode_) return;
  if (!Value) biDiMode_ = BiDiMode();
  parentBiDiMode_ = Value;
  ApplyBiDiMode();
}

void TControl::ApplyBiDiMode() {
  // Qt hands the parent's direction down to widgets that set none.
  if (parentBiDiMode_)
    widget_->unsetLayoutDirection();
  else
    widget_->setLayoutDirection(biDiMode_ == bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft);
}

void TControl::Click() {
  TDispatchScope scope(this);
  TEvent_Control_Click data{this};
  SendEventEx(this, kEvControlClick, &data, TComEventHandler::Bind<&TControl::DefaultClick>(this));
}

void TControl::DefaultClick(TComEvent&) {
  if (onClick_) onClick_(this);
}

void TControl::DblClick() { SendNotifyEvent(this, kEvControlDblClick, onDblClick_); }

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TEvent_Control_Mouse data{this, Button, Shift, X, Y};
  SendEventEx(this, kEvControlMouseDown, &data,
              TComEventHandler::Bind<&TControl::DefaultMouseDown>(this));
}

void TControl::DefaultMouseDown(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_Mouse*>(event.Data);
  if (onMouseDown_) onMouseDown_(this, d->Button, d->Shift, d->X, d->Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TEvent_Control_Mouse data{this, Button, Shift, X, Y};
  SendEventEx(this, kEvControlMouseUp, &data,
              TComEventHandler::Bind<&TControl::DefaultMouseUp>(this));
}

void TControl::DefaultMouseUp(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_Mouse*>(event.Data);
  if (onMouseUp_) onMouseUp_(this, d->Button, d->Shift, d->X, d->Y);
}

bool TControl::ContextPopup(int32_t X, int32_t Y) {
  TEvent_Control_ContextPopup data{this, X, Y, false};
  SendEventEx(this, kEvControlContextPopup, &data,
              TComEventHandler::Bind<&TControl::DefaultContextPopup>(this));
  return data.Handled;
}

void TControl::DefaultContextPopup(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_ContextPopup*>(event.Data);
  if (onContextPopup_) onContextPopup_(this, d->X, d->Y, d->Handled);
}

void TControl::SetColor(TColor Value) {
  color_ = Value;
  if (Value == clDefault || Value == clNone) return;
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Window, ToQColor(Value));
  palette.setColor(QPalette::Base, ToQColor(Value));
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(true);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (Value != nullptr) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

void TControl::BeginDrag() {
  QDrag drag(widget_);
  drag.setMimeData(DragData(this));
  drag.exec(Qt::MoveAction | Qt::CopyAction);
  if (g_dragSource == this) g_dragSource = nullptr;
}

bool TControl::DragOver(TObject* Source, int32_t X, int32_t Y, TDragState State) {
  TEvent_Control_DragOver data{this, Source, X, Y, State, false};
  SendEventDirectlyEx(dragOverEntry_, &data,
                      TComEventHandler::Bind<&TControl::DefaultDragOver>(this));
  return data.Accept;
}

void TControl::DefaultDragOver(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_DragOver*>(event.Data);
  if (!onDragOver_) return;
  d->Accept = true;
  onDragOver_(this, d->Source, d->X, d->Y, d->State, d->Accept);
}

void TControl::DragDrop(TObject* Source, int32_t X, int32_t Y) {
  TEvent_Control_DragDrop data{this, Source, X, Y};
  SendEventDirectlyEx(dragDropEntry_, &data,
                      TComEventHandler::Bind<&TControl::DefaultDragDrop>(this));
}

void TControl::DefaultDragDrop(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_DragDrop*>(event.Data);
  if (onDragDrop_) onDragDrop_(this, d->Source, d->X, d->Y);
}

// Qt's drag events of the widget; only drags of our own controls count.
bool TControl::DragEvent(QEvent* Event) {
  if (Event->type() == QEvent::DragLeave) {
    if (g_dragSource != nullptr) DragOver(g_dragSource, pointX_, pointY_, dsDragLeave);
    return false;
  }
  auto* e = static_cast<QDropEvent*>(Event);
  TControl* source = DragSourceOf(e->mimeData());
  if (source == nullptr) return false;
  QPoint p = EventPoint(e->position());
  pointX_ = p.x();
  pointY_ = p.y();
  if (Event->type() == QEvent::Drop) {
    DragDrop(source, p.x(), p.y());
    e->acceptProposedAction();
    return true;
  }
  TDragState state = Event->type() == QEvent::DragEnter ? dsDragEnter : dsDragMove;
  if (DragOver(source, p.x(), p.y(), state))
    e->acceptProposedAction();
  else
    e->ignore();
  return true;
}

namespace {

// The controls being scaled with their children, innermost last: they
// align once their children are scaled too (UI thread only).
std::vector<TWinControl*> gScaling;

}  // namespace

void TControl::ChangeScale(int32_t M, int32_t D) {
  TEvent_Control_Scale data{M, D};
  SendEventEx(this, kEvControlScale, &data, TComEventHandler::Bind<&TControl::DefaultScale>(this));
}

void TControl::DefaultScale(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_Scale*>(event.Data);
  if (d->M == d->D || d->D == 0) return;
  auto* w = dynamic_cast<TWinControl*>(this);
  // The children are scaled before anything is aligned: a child anchored
  // on the right would otherwise first follow its scaled parent with its
  // old gap and then be scaled again.
  if (w != nullptr) gScaling.push_back(w);
  try {
    SetBounds(MulDivRound(Left(), d->M, d->D), MulDivRound(Top(), d->M, d->D),
              MulDivRound(Width(), d->M, d->D), MulDivRound(Height(), d->M, d->D));
    if (w != nullptr)
      for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ChangeScale(d->M, d->D);
  } catch (...) {
    if (w != nullptr) gScaling.pop_back();
    throw;
  }
  if (w != nullptr) {
    gScaling.pop_back();
    w->AlignControls();
  }
}

intptr_t TControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  Dispatch(m);
  return m.Result;
}

void TControl::Dispatch(TMessage& Message) {
  TEventInfo* appEntry = Application()->ControlMessageEntry();
  if (appEntry == nullptr && messageEntry_ == nullptr) {
    WndProc(Message);  // nobody listens: the hot path
    return;
  }
  TEvent_App_ControlMessage data{this, &Message};
  SendEventDirectlyEx(appEntry, &data, TComEventHandler::Bind<&TControl::DefaultAppMessage>(this));
}

void TControl::DefaultAppMessage(TComEvent& event) {
  TMessage* m = static_cast<TEvent_App_ControlMessage*>(event.Data)->Message;
  SendEventDirectlyEx(messageEntry_, m, TComEventHandler::Bind<&TControl::DefaultMessage>(this));
}

void TControl::DefaultMessage(TComEvent& event) { WndProc(*static_cast<TMessage*>(event.Data)); }

void TControl::WndProc(TMessage& Message) {
  if (Message.Event != nullptr) Message.Result = WidgetEvent(Message.Event) ? 1 : 0;
}

void TControl::EventListChange(const std::string& id, TEventInfo* entry) {
  TComponent::EventListChange(id, entry);
  if (id == kEvControlMessage) messageEntry_ = entry;
  if (id == kEvControlDragOver) dragOverEntry_ = entry;
  if (id == kEvControlDragDrop) dragDropEntry_ = entry;
  if (id == kEvControlParentChange) parentEntry_ = entry;
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* p = dynamic_cast<TWinControl*>(Value)) SetParent(p);
}

void TControl::Guarded(const std::function<void()>& step) {
  TDispatchScope scope(this);
  try {
    step();
  } catch (...) {
    Application()->HandleException(this);
  }
}

void TControl::GuardedPaint(const std::function<void()>& step) {
  TDispatchScope scope(this);
  try {
    step();
  } catch (...) {
    // A paint comes again and again: one line in the log and one report
    // until the report is shown.
    if (paintFailurePending_) return;
    paintFailurePending_ = true;
    std::exception_ptr error = std::current_exception();
    LogFailureOf("Ошибка при рисовании", [&] { std::rethrow_exception(error); });
    QMetaObject::invokeMethod(
        filter_,
        [this, error] {
          paintFailurePending_ = false;
          Guarded([&] { std::rethrow_exception(error); });
        },
        Qt::QueuedConnection);
  }
}

void TControl::Changed(const TNotifyEvent& Handler) {
  SendNotifyEvent(this, kEvControlChange, Handler);
}

bool TControl::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(Event);
      QPoint p = EventPoint(e->position());
      mouseDownInside_ = e->button() == Qt::LeftButton;
      pointX_ = p.x();
      pointY_ = p.y();
      MouseDown(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(),
                p.y());
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(Event);
      QPoint p = EventPoint(e->position());
      MouseUp(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
      bool click = mouseDownInside_ && e->button() == Qt::LeftButton &&
                   widget_->rect().contains(p) && ClickOnMouseUp();
      mouseDownInside_ = false;
      if (click) Click();
      return false;
    }
    case QEvent::MouseButtonDblClick: {
      // The second press of a double click is a press too, marked double.
      auto* e = static_cast<QMouseEvent*>(Event);
      QPoint p = EventPoint(e->position());
      DblClick();
      MouseDown(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()) | ssDouble,
                p.x(), p.y());
      return false;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(Event);
      QPoint moved = EventPoint(e->position()) - QPoint(pointX_, pointY_);
      if (dragMode_ != dmAutomatic || !(e->buttons() & Qt::LeftButton) ||
          moved.manhattanLength() < QApplication::startDragDistance())
        return false;
      mouseDownInside_ = false;
      BeginDrag();
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      return DragEvent(Event);
    case QEvent::ContextMenu: {
      auto* e = static_cast<QContextMenuEvent*>(Event);
      QPoint p = EventPoint(e->pos());
      if (ContextPopup(p.x(), p.y())) return true;
      if (popupMenu_ == nullptr || !popupMenu_->AutoPopup()) return false;
      popupMenu_->SetPopupComponent(this);
      popupMenu_->Popup(e->globalPos().x(), e->globalPos().y());
      return true;
    }
    default:
      return false;
  }
}

// --- TWinControl -----------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner, QWidget* Widget) : TControl(AOwner, Widget) {
  padding_->OnChange = TNotifyEvent::Bind<&TWinControl::PaddingChanged>(this);
}

TWinControl::~TWinControl() {
  // The children's widgets must not die with this widget: each belongs to
  // its own control, which the owner frees.
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    controls_.pop_back();
    child->parent_ = nullptr;
    child->widget_->setParent(nullptr);
  }
}

void TWinControl::SetTabStop(bool Value) {
  tabStop_ = Value;
  Widget()->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TWinControl::Focused() const { return Widget()->hasFocus(); }

bool TWinControl::ContainsFocus() const {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == Widget() || Widget()->isAncestorOf(focus));
}

bool TWinControl::TakesFocus() const { return Widget()->focusPolicy() != Qt::NoFocus; }

bool TWinControl::CanFocus() const {
  return Widget()->isVisible() && Widget()->isEnabled() && TakesFocus();
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Нельзя передать фокус скрытому или недоступному окну");
  Widget()->setFocus(Qt::OtherFocusReason);
}

uint16_t TWinControl::KeyDown(uint16_t Key, TShiftState Shift) {
  TEvent_Control_Key data{this, Key, Shift};
  SendEventEx(this, kEvControlKeyDown, &data,
              TComEventHandler::Bind<&TWinControl::DefaultKeyDown>(this));
  return data.Key;
}

void TWinControl::DefaultKeyDown(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_Key*>(event.Data);
  if (onKeyDown_) onKeyDown_(this, d->Key, d->Shift);
}

uint16_t TWinControl::KeyUp(uint16_t Key, TShiftState Shift) {
  TEvent_Control_Key data{this, Key, Shift};
  SendEventEx(this, kEvControlKeyUp, &data,
              TComEventHandler::Bind<&TWinControl::DefaultKeyUp>(this));
  return data.Key;
}

void TWinControl::DefaultKeyUp(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_Key*>(event.Data);
  if (onKeyUp_) onKeyUp_(this, d->Key, d->Shift);
}

char TWinControl::KeyPress(char Key) {
  TEvent_Control_KeyPress data{this, Key};
  SendEventEx(this, kEvControlKeyPress, &data,
              TComEventHandler::Bind<&TWinControl::DefaultKeyPress>(this));
  return data.Key;
}

void TWinControl::DefaultKeyPress(TComEvent& event) {
  SendEventEx(GetAppEventList(), kEvAppKeyPress, event.Data,
              TComEventHandler::Bind<&TWinControl::DefaultAppKeyPress>(this));
}

void TWinControl::DefaultAppKeyPress(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_KeyPress*>(event.Data);
  if (onKeyPress_) onKeyPress_(this, d->Key);
}

void TWinControl::DoEnter() { SendNotifyEvent(this, kEvControlEnter, onEnter_); }
void TWinControl::DoExit() { SendNotifyEvent(this, kEvControlExit, onExit_); }

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TControl* c : controls_)
    if (c->Owner() == Root) Proc(c);
}

QRect TWinControl::AlignArea() const { return ClientWidget()->rect(); }

void TWinControl::AlignControls() {
  if (std::find(gScaling.begin(), gScaling.end(), this) != gScaling.end()) return;
  QRect free = AlignArea().adjusted(padding_->Left(), padding_->Top(), -padding_->Right(),
                                    -padding_->Bottom());
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls_) {
      if (c->Align() != pass || !c->Visible()) continue;
      // A control aligned with margins takes its place from a rectangle
      // grown by them and stands inside it.
      int ml = 0, mt = 0, mr = 0, mb = 0;
      if (c->AlignWithMargins()) {
        const TMargins& m = *c->Margins();
        ml = m.Left(), mt = m.Top(), mr = m.Right(), mb = m.Bottom();
      }
      int w = c->Width() + ml + mr, h = c->Height() + mt + mb;
      QRect place;
      switch (pass) {
        case alTop:
          place = QRect(free.left(), free.top(), free.width(), h);
          free.setTop(free.top() + h);
          break;
        case alBottom:
          place = QRect(free.left(), free.bottom() + 1 - h, free.width(), h);
          free.setBottom(free.bottom() - h);
          break;
        case alLeft:
          place = QRect(free.left(), free.top(), w, free.height());
          free.setLeft(free.left() + w);
          break;
        case alRight:
          place = QRect(free.right() + 1 - w, free.top(), w, free.height());
          free.setRight(free.right() - w);
          break;
        default:
          place = free;
          break;
      }
      c->SetBounds(place.left() + ml, place.top() + mt, std::max(place.width() - ml - mr, 0),
                   std::max(place.height() - mt - mb, 0));
    }
  }
  QRect inside = ClientWidget()->rect();
  for (TControl* c : controls_)
    if (c->Align() == alNone) c->FollowAnchors(inside.width(), inside.height());
}

bool TWinControl::KeyEvent(QEvent* Event) {
  auto* e = static_cast<QKeyEvent*>(Event);
  if (retyping_) return false;  // our own corrected key, on its way to the widget
  TShiftState shift = ShiftStateOf(e->modifiers());
  uint16_t vk = KeyOf(e);
  if (Event->type() == QEvent::KeyRelease) return vk != 0 && KeyUp(vk, shift) == 0;
  if (e->matches(QKeySequence::Paste)) SendEvent(GetAppEventList(), kEvAppPaste, this);
  if (vk != 0) {
    if (vk == VK_TAB && !(shift & (ssAlt | ssCtrl))) {
      if (TCustomForm* form = GetParentForm(this)) {
        form->TabKey(this, (shift & ssShift) != 0);
        return true;
      }
    }
    // A previewing form has the key down first, once a key.
    TCustomForm* form = GetParentForm(this);
    bool preview = form != nullptr && form->KeyPreview();
    if (preview && !g_keyWalk.DownPreviewed) {
      g_keyWalk.DownPreviewed = true;
      if (form->KeyDown(vk, shift) == 0) return true;
    }
    if (!(preview && form == this) && KeyDown(vk, shift) == 0) return true;
  }
  char typed = 0;
  if (vk == VK_RETURN || vk == VK_ESCAPE) {
    typed = static_cast<char>(vk);  // typed as characters #13 and #27
  } else {
    QString text = e->text();
    std::string s;
    if (text.size() != 1 || !text[0].isPrint() || !TryFromQString(text, &s)) return false;
    typed = s[0];
  }
  char key = typed;
  TCustomForm* form = GetParentForm(this);
  bool preview = form != nullptr && form->KeyPreview();
  if (preview && !g_keyWalk.Previewed) {
    g_keyWalk.Previewed = true;
    key = form->KeyPress(key);
  }
  // A previewing form has had the key already.
  if (key == typed && !(preview && form == this)) key = KeyPress(key);
  if (key == typed) return false;
  if (key != 0) {
    // A handler changed the character: the widget gets that one instead.
    QKeyEvent retyped(QEvent::KeyPress, 0, e->modifiers(), ToQString(std::string(1, key)));
    retyping_ = true;
    QCoreApplication::sendEvent(Widget(), &retyped);
    retyping_ = false;
  }
  return true;
}

bool TWinControl::HasVertScroll() const {
  auto* area = qobject_cast<QAbstractScrollArea*>(Widget());
  return area != nullptr && area->verticalScrollBar()->isVisible();
}

void TWinControl::WndProc(TMessage& Message) {
  bool offered =
      Message.Msg == WM_MOUSEWHEEL ||
      (Message.Msg == WM_KEYDOWN && (Message.WParam == VK_PRIOR || Message.WParam == VK_NEXT));
  if (offered && Parent() != nullptr) {
    TEvent_Control_PassToParent data{this, &Message, false};
    SendEventEx(this, kEvControlPassToParent, &data,
                TComEventHandler::Bind<&TWinControl::DefaultPassToParent>(this));
    if (data.Pass) {
      TMessage toParent = Message;
      toParent.Result = 0;
      Parent()->Dispatch(toParent);
      if (toParent.Result != 0) {
        Message.Result = toParent.Result;
        return;
      }
    }
  }
  TControl::WndProc(Message);
}

void TWinControl::DefaultPassToParent(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_PassToParent*>(event.Data);
  if (!d->Pass) d->Pass = !HasVertScroll();
}

bool TWinControl::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return KeyEvent(Event);
    case QEvent::FocusIn:
      DoEnter();
      return false;
    case QEvent::Resize:
      AlignControls();
      return TControl::WidgetEvent(Event);
    case QEvent::FocusOut:
      DoExit();
      return false;
    default:
      return TControl::WidgetEvent(Event);
  }
}

static_assert(kMsgResize == kMsgQtEvent + QEvent::Resize);
static_assert(kMsgFocusOut == kMsgQtEvent + QEvent::FocusOut);
static_assert(kMsgFontChange == kMsgQtEvent + QEvent::FontChange);

char TypedChar(const TMessage& Message) {
  if (Message.Msg != WM_KEYDOWN || Message.Event == nullptr) return 0;
  auto* e = static_cast<QKeyEvent*>(Message.Event);
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return 0;
  QString text = e->text();
  std::string typed;
  if (text.size() != 1 || !text[0].isPrint() || !TryFromQString(text, &typed)) return 0;
  return typed[0];
}

void SendKeyPress(TWinControl* Control, uint16_t Vk, char Key, TShiftState Shift) {
  int qtKey = 0;
  if (Vk != 0) {
    QKeySequence seq = KeySequenceOf(Vk);
    if (!seq.isEmpty()) qtKey = seq[0].key();
  }
  Qt::KeyboardModifiers mods;
  if (Shift & ssShift) mods |= Qt::ShiftModifier;
  if (Shift & ssCtrl) mods |= Qt::ControlModifier;
  if (Shift & ssAlt) mods |= Qt::AltModifier;
  QKeyEvent press(QEvent::KeyPress, qtKey, mods,
                  Key != 0 ? ToQString(std::string(1, Key)) : QString());
  QCoreApplication::sendEvent(Control->Widget(), &press);
}

KALO_PUBLISHED(TSizeConstraints) {
  p.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  p.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  p.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  p.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

namespace {
const std::vector<std::pair<std::string, int64_t>> kCursorIdents{
    {"crDefault", 0},     {"crNone", -1},     {"crArrow", -2},      {"crCross", -3},
    {"crIBeam", -4},      {"crSizeNESW", -6}, {"crSizeNS", -7},     {"crSizeNWSE", -8},
    {"crSizeWE", -9},     {"crUpArrow", -10}, {"crHourGlass", -11}, {"crDrag", -12},
    {"crNoDrop", -13},    {"crHSplit", -14},  {"crVSplit", -15},    {"crMultiDrag", -16},
    {"crSQLWait", -17},   {"crNo", -18},      {"crAppStart", -19},  {"crHelp", -20},
    {"crHandPoint", -21}, {"crSizeAll", -22}};
}  // namespace

const TTypeInfo kCursorType{tkInteger, "TCursor", {}, nullptr, &kCursorIdents};

namespace {

// Qt's nearest shape for a cursor of a stream; the waits show the busy one.
Qt::CursorShape CursorShape(TCursor Cursor) {
  switch (Cursor) {
    case -1:
      return Qt::BlankCursor;
    case -3:
      return Qt::CrossCursor;
    case -4:
      return Qt::IBeamCursor;
    case -6:
      return Qt::SizeBDiagCursor;
    case -7:
      return Qt::SizeVerCursor;
    case -8:
      return Qt::SizeFDiagCursor;
    case -9:
      return Qt::SizeHorCursor;
    case -10:
      return Qt::UpArrowCursor;
    case -11:
    case -17:
      return Qt::WaitCursor;
    case -12:
    case -16:
      return Qt::DragMoveCursor;
    case -13:
    case -18:
      return Qt::ForbiddenCursor;
    case -14:
      return Qt::SplitHCursor;
    case -15:
      return Qt::SplitVCursor;
    case -19:
      return Qt::BusyCursor;
    case -20:
      return Qt::WhatsThisCursor;
    case crHandPoint:
      return Qt::PointingHandCursor;
    case -22:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

void TControl::SetCursor(TCursor Value) {
  cursor_ = Value;
  if (Widget() == nullptr) return;
  if (Value == crDefault) {
    Widget()->unsetCursor();
  } else {
    Widget()->setCursor(CursorShape(Value));
  }
}

KALO_PUBLISHED(TMargins) {
  p.Property("Left", &TMargins::Left, &TMargins::SetLeft).Default(3);
  p.Property("Top", &TMargins::Top, &TMargins::SetTop).Default(3);
  p.Property("Right", &TMargins::Right, &TMargins::SetRight).Default(3);
  p.Property("Bottom", &TMargins::Bottom, &TMargins::SetBottom).Default(3);
}

KALO_PUBLISHED(TPadding) {
  p.Property("Left", &TPadding::Left, &TPadding::SetLeft).Default(0);
  p.Property("Top", &TPadding::Top, &TPadding::SetTop).Default(0);
  p.Property("Right", &TPadding::Right, &TPadding::SetRight).Default(0);
  p.Property("Bottom", &TPadding::Bottom, &TPadding::SetBottom).Default(0);
}

const TTypeInfo kAnchors{tkSet, "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}, nullptr};

KALO_PUBLISHED(TControl) {
  p.Property("Left", &TControl::Left, &TControl::SetLeft);
  p.Property("Top", &TControl::Top, &TControl::SetTop);
  p.Property("Width", &TControl::Width, &TControl::SetWidth);
  p.Property("Height", &TControl::Height, &TControl::SetHeight);
  p.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(1);
  p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(1);
  p.Property("Hint", &TControl::Hint, &TControl::SetHint);
  p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  p.OrdProperty(
       "Anchors", &kAnchors,
       [](const TObject* o) { return int64_t(static_cast<const TControl*>(o)->Anchors()); },
       [](TObject* o, int64_t v) {
         static_cast<TControl*>(o)->SetAnchors(static_cast<TAnchors>(v));
       })
      .Default(kDefaultAnchors);
  p.Property("Constraints", &TControl::Constraints, &TControl::SetConstraints);
  p.Property("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins)
      .Default(0);
  p.Property("Margins", &TControl::Margins, &TControl::SetMargins);
  p.Property("Font", &TControl::Font, &TControl::SetFont);
  p.Event<TNotifyEvent>("OnClick", "TNotifyEvent", &TControl::OnClick, &TControl::SetOnClick);
  p.Event<TNotifyEvent>("OnDblClick", "TNotifyEvent", &TControl::OnDblClick,
                        &TControl::SetOnDblClick);
  p.Event<TMouseEvent>("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown,
                       &TControl::SetOnMouseDown);
  p.Event<TMouseEvent>("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
  p.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  NamedIntProperty(p, "Color", &kColorType, &TControl::Color, &TControl::SetColor)
      .Default(clDefault);
  p.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  p.Event<TDragOverEvent>("OnDragOver", "TDragOverEvent", &TControl::OnDragOver,
                          &TControl::SetOnDragOver);
  p.Event<TDragDropEvent>("OnDragDrop", "TDragDropEvent", &TControl::OnDragDrop,
                          &TControl::SetOnDragDrop);
  p.Event<TContextPopupEvent>("OnContextPopup", "TContextPopupEvent", &TControl::OnContextPopup,
                              &TControl::SetOnContextPopup);
  p.Property("DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
  NamedIntProperty(p, "Cursor", &kCursorType, &TControl::Cursor, &TControl::SetCursor)
      .Default(crDefault);
  NamedIntProperty(p, "DragCursor", &kCursorType, &TControl::DragCursor, &TControl::SetDragCursor)
      .Default(crDrag);
  // Written, whatever their value, exactly while the control does not follow
  // its parent.
  p.Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode)
      .Stored(&TControl::BiDiModeStored);
  p.Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(1);
  p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored(&TControl::ShowHintStored);
  p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(1);
  p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(1);
  p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
}

KALO_PUBLISHED(TWinControl) {
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
  p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Event<TKeyEvent>("OnKeyDown", "TKeyEvent", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
  p.Event<TKeyEvent>("OnKeyUp", "TKeyEvent", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
  p.Event<TKeyPressEvent>("OnKeyPress", "TKeyPressEvent", &TWinControl::OnKeyPress,
                          &TWinControl::SetOnKeyPress);
  p.Event<TNotifyEvent>("OnEnter", "TNotifyEvent", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
  p.Event<TNotifyEvent>("OnExit", "TNotifyEvent", &TWinControl::OnExit, &TWinControl::SetOnExit);
  p.Property("Padding", &TWinControl::Padding, &TWinControl::SetPadding);
  p.Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Default(1);
  p.Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(1);
  p.Property("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(0);
  p.Property("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
      .Default(1);
}
