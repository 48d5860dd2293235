// Controls: `TControl` and `TWinControl`, the bases of every visual
// component. Each control owns one Qt widget; its place, size, caption and
// state are the widget's. The user's actions on a control (clicks, keys,
// mouse, focus) and a change of its parent are raised on the bus first, and
// the control's event property is the default handler, so that form
// handlers can take part without subclassing the control.
//
// Qt delivers the user's input through an event filter on each widget that
// takes input (the widget, a scroll area's viewport, a focus proxy); an
// exception that leaves a handler there goes to the application's exception
// handling, since nothing may leave Qt's event delivery. While a control
// dispatches an event, freeing it (or its parent or owner) waits until
// control returns to the event loop (safe_free.h).
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/widgets/graphics.h"

class QWidget;
class QEvent;
class QMimeData;
class QKeySequence;
class TControl;
class TWinControl;
class TControlFilter;
class TPopupMenu;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
KALO_ENUM_TYPE(TMouseButton, "TMouseButton", {"mbLeft", "mbRight", "mbMiddle"})

// Where a control stands in its parent: along an edge (with the parent's
// width or height) or filling what the edges leave.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
KALO_ENUM_TYPE(TAlign, "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"})

// The edges of its parent from which a control that is not aligned keeps its
// distance when the parent changes size; kept from both edges of one
// direction, it stretches. A set: bit 1 << kind.
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = uint8_t;
inline constexpr TAnchors kDefaultAnchors = (1 << akLeft) | (1 << akTop);

// Where a drag stands over a control.
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
KALO_ENUM_TYPE(TDragState, "TDragState", {"dsDragEnter", "dsDragLeave", "dsDragMove"})
// Whether pressing the mouse on a control starts dragging it.
enum TDragMode : uint8_t { dmManual, dmAutomatic };
KALO_ENUM_TYPE(TDragMode, "TDragMode", {"dmManual", "dmAutomatic"})
// What dragging a control does: move it as a drag, or dock it elsewhere
// (kept for the framework's dockable forms; no docking site exists).
enum TDragKind : uint8_t { dkDrag, dkDock };
KALO_ENUM_TYPE(TDragKind, "TDragKind", {"dkDrag", "dkDock"})

// The reading order and alignment of a control's text; anything but
// bdLeftToRight lays the widget out from the right.
enum TBiDiMode : uint8_t {
  bdLeftToRight,
  bdRightToLeft,
  bdRightToLeftNoAlign,
  bdRightToLeftReadingOnly
};
KALO_ENUM_TYPE(TBiDiMode, "TBiDiMode",
               {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                "bdRightToLeftReadingOnly"})

// The frame of a form's window; all but bsSizeable and bsSizeToolWin keep
// the size fixed. A panel knows only bsNone and bsSingle (any other value
// draws the single line).
enum TFormBorderStyle : uint8_t {
  bsNone,
  bsSingle,
  bsSizeable,
  bsDialog,
  bsToolWindow,
  bsSizeToolWin
};
KALO_ENUM_TYPE(TFormBorderStyle, "TFormBorderStyle",
               {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"})

// Mouse cursors by number; streams name them (kCursorType).
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crHandPoint = -21;
extern const TTypeInfo kCursorType;

// Shift state bits.
using TShiftState = uint8_t;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
inline constexpr TShiftState ssLeft = 8;
inline constexpr TShiftState ssRight = 16;
inline constexpr TShiftState ssMiddle = 32;
inline constexpr TShiftState ssDouble = 64;

// Virtual-key codes that handlers compare with.
inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;
inline constexpr uint16_t VK_NEXT = 0x22;
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_INSERT = 0x2D;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr uint16_t VK_MULTIPLY = 0x6A;  // the numeric keypad's asterisk
inline constexpr uint16_t VK_ADD = 0x6B;       // the numeric keypad's plus and minus
inline constexpr uint16_t VK_SUBTRACT = 0x6D;
inline constexpr uint16_t VK_F1 = 0x70;

// Messages: Qt's events as window messages. Keys, mouse and the context menu
// carry their Windows numbers; other events carry kMsgQtEvent + the Qt event
// type. Event is the Qt event behind the message (nil for a Perform).
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t kMsgQtEvent = 0xC000;
// A control's data link: a data-aware control answers with its TDataLink*
// as the result (both parameters 0); any other control leaves 0.
inline constexpr uint32_t CM_GETDATALINK = 45101;
// The messages of a resize and of a font change (Qt's event numbers).
inline constexpr uint32_t kMsgResize = kMsgQtEvent + 14;
inline constexpr uint32_t kMsgFontChange = kMsgQtEvent + 97;
// The message of a control losing the focus (Qt's event number): its exit.
inline constexpr uint32_t kMsgFocusOut = kMsgQtEvent + 9;

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
  QEvent* Event = nullptr;
};

// The message of a Qt event.
TMessage MessageOf(QEvent* Event);

using TMouseEvent =
    Delegate<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TKeyEvent = Delegate<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = Delegate<void(TObject* Sender, char& Key)>;
using TDragOverEvent = Delegate<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y,
                                     TDragState State, bool& Accept)>;
using TDragDropEvent = Delegate<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y)>;
using TContextPopupEvent = Delegate<void(TObject* Sender, int32_t X, int32_t Y, bool& Handled)>;

// A click (data: TEvent_Control_Click; default: OnClick).
inline constexpr std::string_view kEvControlClick = "CWRY5CV7Q";
// A double click (generic notify record; default: OnDblClick).
inline constexpr std::string_view kEvControlDblClick = "BT2YMJEAV";
// A mouse button pressed and released (data: TEvent_Control_Mouse; default:
// OnMouseDown, OnMouseUp).
inline constexpr std::string_view kEvControlMouseDown = "K21BT0C06";
inline constexpr std::string_view kEvControlMouseUp = "JP9XMTTQE";
// A drag over the control (data: TEvent_Control_DragOver; default: when
// OnDragOver is assigned, Accept := true and OnDragOver). The control takes
// the drop when Accept is true afterwards. Cached.
inline constexpr std::string_view kEvControlDragOver = "37LGU7TJ";
// A drop on the control (data: TEvent_Control_DragDrop; default:
// OnDragDrop). Cached.
inline constexpr std::string_view kEvControlDragDrop = "SLSFGIZB";
// The context menu asked for (data: TEvent_Control_ContextPopup; default:
// OnContextPopup).
inline constexpr std::string_view kEvControlContextPopup = "E7UAHXASM";
// The parent about to change (data: TEvent_Control_ParentChange; default:
// the change).
inline constexpr std::string_view kEvControlParentChange = "75WZWGQEH";
// A windowed control entered and left (generic notify record; default:
// OnEnter, OnExit).
inline constexpr std::string_view kEvControlEnter = "C858GSLYF";
inline constexpr std::string_view kEvControlExit = "CKWMMZ487";
// Keys (data: TEvent_Control_Key; default: OnKeyDown, OnKeyUp). The control
// goes on with Key as the handlers left it; 0 means consumed.
inline constexpr std::string_view kEvControlKeyDown = "AOVBOTQZQ";
inline constexpr std::string_view kEvControlKeyUp = "3ZFLHBQW6";
// A character typed (data: TEvent_Control_KeyPress; default: sends
// kEvAppKeyPress on the application list with the same record, whose
// default is OnKeyPress). Key is written back; 0 means consumed.
inline constexpr std::string_view kEvControlKeyPress = "FMDJB7UUE";
inline constexpr std::string_view kEvAppKeyPress = "J69CBEOFT";
// Every message to a control: first on the application object (data:
// TEvent_App_ControlMessage), whose default sends kEvControlMessage on the
// control (data: TMessage*; default: the control's window procedure). Both
// through cached entries.
inline constexpr std::string_view kEvAppControlMessage = "12TAMCBWM";
inline constexpr std::string_view kEvControlMessage = "4LWUT6L3A";
// Whether a windowed control passes a message to its parent (data:
// TEvent_Control_PassToParent; default: yes for the mouse wheel and Page
// Up/Down when the control does not scroll vertically itself).
inline constexpr std::string_view kEvControlPassToParent = "9C9WAO8N3";
// A paste reaching a windowed control (application list; data: the control).
inline constexpr std::string_view kEvAppPaste = "6FDLLIXYV";
// A control's font changed (application list, through the control's cached
// entry; data: TEvent_Control_FontChange; default: the widget takes the font).
inline constexpr std::string_view kEvAppFontChange = "I2TOFTS2H";
// A rescaling (data: TEvent_Control_Scale; default: the rescaling).
inline constexpr std::string_view kEvControlScale = "ASBYD1BW9";
// The control's value changed, by the user or by code (generic notify
// record; default: the control's OnChange). Every control that has an
// OnChange raises it through TControl::Changed.
inline constexpr std::string_view kEvControlChange = "KCHG4T7WQ";

struct TEvent_Control_Click {
  TControl* Control;
};
struct TEvent_Control_Mouse {
  TControl* Sender;
  TMouseButton Button;
  TShiftState Shift;
  int32_t X, Y;
};
struct TEvent_Control_DragOver {
  TControl* Sender;
  TObject* Source;
  int32_t X, Y;
  TDragState State;
  bool Accept;
};
struct TEvent_Control_DragDrop {
  TControl* Sender;
  TObject* Source;
  int32_t X, Y;
};
struct TEvent_Control_ContextPopup {
  TControl* Sender;
  int32_t X, Y;
  bool Handled;
};
struct TEvent_Control_Key {
  TControl* Sender;
  uint16_t Key;
  TShiftState Shift;
};
struct TEvent_Control_KeyPress {
  TControl* Sender;
  char Key;
};
struct TEvent_Control_ParentChange {
  TWinControl* NewParent;
};
struct TEvent_App_ControlMessage {
  TControl* Control;
  TMessage* Message;
};
struct TEvent_Control_PassToParent {
  TControl* Control;
  TMessage* Message;
  bool Pass;
};
struct TEvent_Control_FontChange {
  TControl* Control;
};
struct TEvent_Control_Scale {
  int32_t M, D;
};

// Four sizes of a control that are never negative (limits, margins), with a
// notice after each change: the base of the two below.
class TControlSizes : public TPersistent {
  KALO_CLASS(TControlSizes, TPersistent)
 public:
  // Copies the sizes of the same class; anything else goes to the base.
  void Assign(TPersistent* Source) override;
  // After each change.
  TNotifyEvent OnChange;

 protected:
  int32_t Get(int Index) const { return values_[Index]; }
  // A negative value is taken as 0.
  void Set(int Index, int32_t Value);

 private:
  int32_t values_[4] = {0, 0, 0, 0};
};

// The smallest and largest size a control may take; 0 sets no limit.
class TSizeConstraints : public TControlSizes {
  KALO_CLASS(TSizeConstraints, TControlSizes)
 public:
  int32_t MinWidth() const { return Get(0); }
  void SetMinWidth(int32_t Value) { Set(0, Value); }
  int32_t MinHeight() const { return Get(1); }
  void SetMinHeight(int32_t Value) { Set(1, Value); }
  int32_t MaxWidth() const { return Get(2); }
  void SetMaxWidth(int32_t Value) { Set(2, Value); }
  int32_t MaxHeight() const { return Get(3); }
  void SetMaxHeight(int32_t Value) { Set(3, Value); }
};

// The room a windowed control keeps free inside its edges for its aligned
// children; 0 on every side by default.
class TPadding : public TControlSizes {
  KALO_CLASS(TPadding, TControlSizes)
 public:
  int32_t Left() const { return Get(0); }
  void SetLeft(int32_t Value) { Set(0, Value); }
  int32_t Top() const { return Get(1); }
  void SetTop(int32_t Value) { Set(1, Value); }
  int32_t Right() const { return Get(2); }
  void SetRight(int32_t Value) { Set(2, Value); }
  int32_t Bottom() const { return Get(3); }
  void SetBottom(int32_t Value) { Set(3, Value); }
};

// The room an aligned control keeps free around itself in its parent while
// AlignWithMargins holds; 3 on every side by default.
class TMargins : public TControlSizes {
  KALO_CLASS(TMargins, TControlSizes)
 public:
  TMargins();
  int32_t Left() const { return Get(0); }
  void SetLeft(int32_t Value) { Set(0, Value); }
  int32_t Top() const { return Get(1); }
  void SetTop(int32_t Value) { Set(1, Value); }
  int32_t Right() const { return Get(2); }
  void SetRight(int32_t Value) { Set(2, Value); }
  int32_t Bottom() const { return Get(3); }
  void SetBottom(int32_t Value) { Set(3, Value); }
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom);
};

namespace widgets_detail {
// Calls F with the first N elements of Args, or with fewer when F takes
// fewer (as Qt calls a slot with fewer parameters than its signal).
template <size_t N, class F, class Tuple>
void CallWithFirst(F& f, Tuple& args) {
  auto takes = []<size_t... I>(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>&...>;
  };
  if constexpr (takes(std::make_index_sequence<N>{})) {
    [&]<size_t... I>(std::index_sequence<I...>) { f(std::get<I>(args)...); }
    (std::make_index_sequence<N>{});
  } else if constexpr (N > 0) {
    CallWithFirst<N - 1>(f, args);
  } else {
    static_assert(N > 0, "the slot cannot take the signal's arguments");
  }
}
}  // namespace widgets_detail

class TControl : public TComponent {
  KALO_CLASS(TControl, TComponent)
 public:
  // Takes the widget over; it is deleted with the control.
  TControl(TComponent* AOwner, QWidget* Widget);
  ~TControl() override;

  QWidget* Widget() const { return widget_; }
  // The widget as the Qt class the control made it with.
  template <class W>
  W* WidgetAs() const {
    return static_cast<W*>(widget_);
  }

  TWinControl* Parent() const { return parent_; }
  // Through kEvControlParentChange when the parent changes. A control given
  // itself (or one of its own children) as parent raises EInvalidOperation.
  void SetParent(TWinControl* AParent);

  int32_t Left() const;
  void SetLeft(int32_t Value);
  int32_t Top() const;
  void SetTop(int32_t Value);
  int32_t Width() const;
  void SetWidth(int32_t Value);
  int32_t Height() const;
  void SetHeight(int32_t Value);
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  // The size of the inside; the same as the size except for forms.
  virtual int32_t ClientWidth() const { return Width(); }
  virtual void SetClientWidth(int32_t Value) { SetWidth(Value); }
  virtual int32_t ClientHeight() const { return Height(); }
  virtual void SetClientHeight(int32_t Value) { SetHeight(Value); }

  // The caption (or text) in 1251; each control class says what it is.
  virtual std::string Caption() const { return caption_; }
  virtual void SetCaption(const std::string& Value);
  // Visible asks the control's own flag, not whether a parent is shown.
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  // Whether the control is on the screen: it and every parent shown.
  bool Showing() const;
  bool Enabled() const;
  void SetEnabled(bool Value);
  TAlign Align() const { return align_; }
  // Lays the parent's aligned controls out again.
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors Value);
  // A size outside the constraints is brought inside them.
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  void SetConstraints(TSizeConstraints* Value) { constraints_->Assign(Value); }
  // While AlignWithMargins holds, an aligned control stands its margins away
  // from its neighbours and its parent's edges; a change of either lays the
  // parent out again.
  TMargins* Margins() const { return margins_.get(); }
  void SetMargins(TMargins* Value) { margins_->Assign(Value); }
  bool AlignWithMargins() const { return alignWithMargins_; }
  void SetAlignWithMargins(bool Value);
  // The hint is the widget's tool tip while ShowHint holds.
  std::string Hint() const { return hint_; }
  void SetHint(const std::string& Value);
  // Whether the hint shows: the parent's answer while ParentShowHint holds
  // (a control without a parent then shows it); setting it stops following
  // the parent.
  bool ShowHint() const;
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool Value);
  // Streams write ShowHint and BiDiMode only for a control that does not
  // follow its parent.
  bool ShowHintStored() const { return !parentShowHint_; }
  bool BiDiModeStored() const { return !parentBiDiMode_; }
  // The parent's direction while ParentBiDiMode holds; setting BiDiMode stops
  // following the parent.
  TBiDiMode BiDiMode() const;
  void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool Value);
  // Kept for streams: Qt takes the palette and font from the parent unless
  // the control sets its own.
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool Value) { parentColor_ = Value; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value) { parentFont_ = Value; }
  // The mouse cursor over the control; crDefault leaves the widget's own.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);
  // The cursor while the control is dragged; kept for streams (Qt's drag
  // shows its own).
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor Value) { dragCursor_ = Value; }
  // The background; clDefault leaves the widget's own.
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  // A change of the font raises kEvAppFontChange.
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* Value) { font_->Assign(Value); }

  TNotifyEvent OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent Value) { onClick_ = Value; }
  TNotifyEvent OnDblClick() const { return onDblClick_; }
  void SetOnDblClick(TNotifyEvent Value) { onDblClick_ = Value; }
  TMouseEvent OnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(TMouseEvent Value) { onMouseDown_ = Value; }
  TMouseEvent OnMouseUp() const { return onMouseUp_; }
  void SetOnMouseUp(TMouseEvent Value) { onMouseUp_ = Value; }
  TContextPopupEvent OnContextPopup() const { return onContextPopup_; }
  void SetOnContextPopup(TContextPopupEvent Value) { onContextPopup_ = Value; }

  // Shown on the right mouse button when no handler takes the context menu.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);

  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode Value) { dragMode_ = Value; }
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind Value) { dragKind_ = Value; }
  TDragOverEvent OnDragOver() const { return onDragOver_; }
  void SetOnDragOver(TDragOverEvent Value) { onDragOver_ = Value; }
  TDragDropEvent OnDragDrop() const { return onDragDrop_; }
  void SetOnDragDrop(TDragDropEvent Value) { onDragDrop_ = Value; }

  // Drags this control inside the program (Qt's drag and drop, waiting
  // until it ends); the control under the mouse hears of it through
  // DragOver and DragDrop with this control as Source.
  void BeginDrag();
  // Through kEvControlDragOver; whether the control accepts Source here.
  bool DragOver(TObject* Source, int32_t X, int32_t Y, TDragState State);
  // Through kEvControlDragDrop.
  void DragDrop(TObject* Source, int32_t X, int32_t Y);

  // The user's actions, as the widget reports them; tests call them too.
  // Click raises kEvControlClick, whose default is OnClick.
  virtual void Click();
  void DblClick();
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // Whether a handler took the context menu over.
  bool ContextPopup(int32_t X, int32_t Y);
  // Multiplies place and size by M / D (rounded) through kEvControlScale.
  void ChangeScale(int32_t M, int32_t D);

  // The parent of a control read from a stream is its parent component.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  // Delivers a message through the application's and the control's
  // message events to WndProc; returns its result.
  intptr_t Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam);
  void Dispatch(TMessage& Message);
  // The window procedure: a message with a Qt event handles the event
  // (Result 1 when consumed).
  virtual void WndProc(TMessage& Message);
  // Handles a Qt event of the widget; true when it is consumed.
  virtual bool WidgetEvent(QEvent* Event);

  void EventListChange(const std::string& id, TEventInfo* entry) override;

  // Connects a Qt signal to Slot: the call comes only while the control
  // lives, counts as an event of the control for safe freeing, and an
  // exception goes to the application's handling.
  // Slot takes the signal's first arguments, as many as it wants.
  template <class Sender, class Signal, class Slot>
  void Connect(Sender* From, Signal What, Slot Call) {
    QObject::connect(From, What, FilterObject(), [this, Call](auto... args) mutable {
      auto all = std::forward_as_tuple(args...);
      Guarded([&] { widgets_detail::CallWithFirst<sizeof...(args)>(Call, all); });
    });
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The caption reaches the widget here; the base keeps it only.
  virtual void CaptionChanged() {}
  // After SetBounds (a hidden widget hears of no resize until it is shown).
  virtual void BoundsChanged() {}
  // Whether a mouse release over the control counts as a click (widgets
  // that report clicks by themselves answer false).
  virtual bool ClickOnMouseUp() const { return true; }
  // Runs `step` as an event of this control (freeing waits) and hands an
  // exception to the application's handling: used where Qt calls in, since
  // nothing may leave Qt's delivery.
  void Guarded(const std::function<void()>& step);
  // Runs a paint step: an exception is logged and reported once after the
  // paint through a queued call, never from inside the paint.
  void GuardedPaint(const std::function<void()>& step);
  // Raises kEvControlChange with Handler as its default.
  void Changed(const TNotifyEvent& Handler);
  // Another widget whose input is the control's (an inner editor that Qt
  // delivers to instead of the widget); the widget itself, a scroll area's
  // viewport and a focus proxy are watched already.
  void AddInputWidget(QWidget* Inner);
  // A point of the Qt event being handled, in the widget's coordinates
  // (input may come from an inner widget).
  QPoint EventPoint(const QPointF& At) const;

  std::string caption_;

 private:
  friend class TWinControl;
  void DefaultParentChange(TComEvent& event);
  void DefaultScale(TComEvent& event);
  void DefaultClick(TComEvent& event);
  void DefaultMouseDown(TComEvent& event);
  void DefaultMouseUp(TComEvent& event);
  void DefaultContextPopup(TComEvent& event);
  void DefaultDragOver(TComEvent& event);
  void DefaultDragDrop(TComEvent& event);
  bool DragEvent(QEvent* Event);
  void DefaultAppMessage(TComEvent& event);
  void FontChanged(TObject* Sender);
  void DefaultFontChange(TComEvent& event);
  void ConstraintsChanged(TObject* Sender);
  void MarginsChanged(TObject* Sender);
  // Notes the distances to the parent's right and bottom edges.
  void KeepAnchorGaps();
  // Moves or stretches the control after its parent's inside changed size.
  void FollowAnchors(int32_t ParentWidth, int32_t ParentHeight);
  void DefaultMessage(TComEvent& event);
  QObject* FilterObject() const;
  // Watches the viewport and focus proxy that the widget has now.
  void WatchInputWidgets();
  // Puts the hint and direction that follow the parent on the widget, and
  // on the children's.
  void ApplyShowHint();
  void ApplyBiDiMode();

  QWidget* widget_;
  TControlFilter* filter_;
  std::string hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  bool parentColor_ = true;
  bool parentFont_ = true;
  TCursor dragCursor_ = crDrag;
  TCursor cursor_ = crDefault;
  bool paintFailurePending_ = false;
  TWinControl* parent_ = nullptr;
  bool visible_ = true;
  bool mouseDownInside_ = false;
  TAlign align_ = alNone;
  TAnchors anchors_ = kDefaultAnchors;
  // The distances to the parent's right and bottom edges that anchors keep.
  int32_t rightGap_ = 0, bottomGap_ = 0;
  bool followingAnchors_ = false;
  Owned<TSizeConstraints> constraints_ = MakeOwned<TSizeConstraints>();
  Owned<TMargins> margins_ = MakeOwned<TMargins>();
  bool alignWithMargins_ = false;
  TEventInfo* messageEntry_ = nullptr;
  TEventInfo* dragOverEntry_ = nullptr;
  TEventInfo* dragDropEntry_ = nullptr;
  TEventInfo* parentEntry_ = nullptr;
  TDragMode dragMode_ = dmManual;
  TDragKind dragKind_ = dkDrag;
  TColor color_ = clDefault;
  TPopupMenu* popupMenu_ = nullptr;
  // The last point of a press or of a drag over the control.
  int32_t pointX_ = 0, pointY_ = 0;
  // The application list that existed when the control was made: the font
  // event is raised there only while it is still the list.
  TSBaseClass* watchedList_ = nullptr;
  Owned<TFont> font_;
  TNotifyEvent onClick_;
  TNotifyEvent onDblClick_;
  TMouseEvent onMouseDown_;
  TMouseEvent onMouseUp_;
  TContextPopupEvent onContextPopup_;
  TDragOverEvent onDragOver_;
  TDragDropEvent onDragDrop_;
};

class TWinControl : public TControl {
  KALO_CLASS(TWinControl, TControl)
 public:
  TWinControl(TComponent* AOwner, QWidget* Widget);
  // Lets its child controls go first (their widgets stay theirs).
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int Index) const { return controls_.at(Index); }

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool Value);
  int32_t TabOrder() const { return tabOrder_; }
  void SetTabOrder(int32_t Value) { tabOrder_ = Value; }
  bool Focused() const;
  // Whether the widget with the focus is this control's or lies inside it.
  bool ContainsFocus() const;
  // Whether the control ever takes the focus (containers such as panels
  // and pages do not); CanFocus adds that it is shown and enabled now.
  bool TakesFocus() const;
  bool CanFocus() const;
  void SetFocus();

  TKeyEvent OnKeyDown() const { return onKeyDown_; }
  void SetOnKeyDown(TKeyEvent Value) { onKeyDown_ = Value; }
  TKeyEvent OnKeyUp() const { return onKeyUp_; }
  void SetOnKeyUp(TKeyEvent Value) { onKeyUp_ = Value; }
  TKeyPressEvent OnKeyPress() const { return onKeyPress_; }
  void SetOnKeyPress(TKeyPressEvent Value) { onKeyPress_ = Value; }
  TNotifyEvent OnEnter() const { return onEnter_; }
  void SetOnEnter(TNotifyEvent Value) { onEnter_ = Value; }
  TNotifyEvent OnExit() const { return onExit_; }
  void SetOnExit(TNotifyEvent Value) { onExit_ = Value; }

  // Keys through the bus; each returns the key as the handlers left it.
  uint16_t KeyDown(uint16_t Key, TShiftState Shift);
  uint16_t KeyUp(uint16_t Key, TShiftState Shift);
  char KeyPress(char Key);
  void DoEnter();
  void DoExit();

  // Controls read from a stream into this one are written with it.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool WidgetEvent(QEvent* Event) override;
  // Offers the wheel and Page Up/Down to the parent first (kEvControlPassToParent).
  void WndProc(TMessage& Message) override;
  // Whether the control scrolls vertically by itself.
  virtual bool HasVertScroll() const;

  // Where child widgets go: the widget itself, or an inner page.
  virtual QWidget* ClientWidget() const { return Widget(); }
  // Aligned children share the inside less the padding.
  TPadding* Padding() const { return padding_.get(); }
  void SetPadding(TPadding* Value) { padding_->Assign(Value); }
  // Kept for streams: this desktop draws no 3-D borders, docks nothing and
  // fills backgrounds as Qt does.
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value) { ctl3D_ = Value; }
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool Value) { parentCtl3D_ = Value; }
  bool DockSite() const { return dockSite_; }
  void SetDockSite(bool Value) { dockSite_ = Value; }
  bool ParentBackground() const { return parentBackground_; }
  void SetParentBackground(bool Value) { parentBackground_ = Value; }
  // Puts the aligned children along the edges, in the order they joined,
  // and the client-aligned ones into what is left; the others follow their
  // anchors.
  void AlignControls();

 protected:
  // Called when a child joins, after its widget moved in.
  virtual void ChildAdded(TControl* Child) { (void)Child; }
  void BoundsChanged() override { AlignControls(); }
  // The area that aligned children share (before the padding): the client
  // widget's whole rectangle here.
  virtual QRect AlignArea() const;

 private:
  friend class TControl;
  void DefaultKeyDown(TComEvent& event);
  void DefaultKeyUp(TComEvent& event);
  void DefaultKeyPress(TComEvent& event);
  void DefaultAppKeyPress(TComEvent& event);
  void DefaultPassToParent(TComEvent& event);
  bool KeyEvent(QEvent* Event);
  void PaddingChanged(TObject*) { AlignControls(); }

  std::vector<TControl*> controls_;
  Owned<TPadding> padding_ = MakeOwned<TPadding>();
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  bool dockSite_ = false;
  bool parentBackground_ = true;
  bool tabStop_ = true;
  int32_t tabOrder_ = -1;
  bool retyping_ = false;
  TKeyEvent onKeyDown_;
  TKeyEvent onKeyUp_;
  TKeyPressEvent onKeyPress_;
  TNotifyEvent onEnter_;
  TNotifyEvent onExit_;
};

// The payload of a drag of Source inside the program (what BeginDrag hands
// to Qt), and the control being dragged for a payload: nil for anything
// else, such as files from another program, or when the control is gone.
QMimeData* DragData(TControl* Source);
TControl* DragSourceOf(const QMimeData* Data);

// value × m / d in one step, rounded to the nearest; d must not be 0.
int32_t MulDivRound(int32_t value, int32_t m, int32_t d);

// The smallest readable form font in points: an 11-pixel font at the
// screen's horizontal resolution.
int32_t GetMinFormFontSize();

// The printable character that a key-down message types; 0 for none (also
// for a message without its Qt event).
char TypedChar(const TMessage& Message);
// Delivers a key press to the control as if typed there now: the virtual
// key Vk (0 for none) typing the character Key (0 for none).
void SendKeyPress(TWinControl* Control, uint16_t Vk, char Key, TShiftState Shift = 0);

// The virtual-key code of a Qt key (0 when it has none) and the shift state
// of Qt's modifiers.
uint16_t VirtualKeyOf(int QtKey);
// A shortcut (the virtual key in the low byte; 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt) as Qt's key sequence (empty for a key Qt has no name for),
// and back (0 for none).
QKeySequence KeySequenceOf(uint16_t ShortCut);
uint16_t ShortCutOf(const QKeySequence& Sequence);
TShiftState ShiftStateOf(int QtModifiers, int QtButtons = 0);
