// Forms, frames, the screen and the application.
//
// A form is a top-level window; it is shown, asked whether it may close and
// closed through the bus, so that the framework's handlers wire forms, veto
// closing and follow their life without subclassing. The application runs
// Qt's event loop, drives the idle manager when the loop is about to wait,
// and is where every exception that leaves a handler inside Qt's event
// delivery ends up ("EQQVLLL09").
//
// Forms and frames are read from "TPF0" component streams by class name:
// LoadForm creates the stream's class when it is registered, and a plain
// TForm (or TFrame) otherwise, and applies the stored properties.
#pragma once

#include <QMenuBar>
#include <QPointer>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/widgets/controls.h"

class QApplication;
class QObject;
class QEventLoop;
class QTimer;
class TStream;
class TIdleManager;
class TMainMenu;

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
// Where a form appears when it is shown.
enum TPosition : uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
KALO_ENUM_TYPE(TPosition, "TPosition",
               {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"})
// Which window a form's window stays above: pmExplicit keeps it above its
// PopupParent (nil: the main form).
enum TPopupMode : uint8_t { pmNone, pmAuto, pmExplicit };
KALO_ENUM_TYPE(TPopupMode, "TPopupMode", {"pmNone", "pmAuto", "pmExplicit"})
// The buttons in a form's title bar, a set: bit 1 << icon.
enum TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = uint8_t;
inline constexpr TBorderIcons kDefaultBorderIcons =
    (1 << biSystemMenu) | (1 << biMinimize) | (1 << biMaximize);
// A form's resize flags: its real size may be computed, it may be resized
// to its content automatically.
inline constexpr uint8_t kResizeRealSize = 1;
inline constexpr uint8_t kResizeToContent = 2;

using TModalResult = int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

using TCloseEvent = Delegate<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = Delegate<void(TObject* Sender, bool& CanClose)>;
using TIdleEvent = Delegate<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = Delegate<void(TObject* Sender, const Exception& E)>;

// Form shown (generic notify record; default: OnShow).
inline constexpr std::string_view kEvFormShow = "GV1YIYXYX";
// Form closing (data: TEvent_Form_Close; default: kEvAppFormClose on the
// application list, whose default is OnClose). Action is written back.
inline constexpr std::string_view kEvFormClose = "L2X5VAIZQ";
inline constexpr std::string_view kEvAppFormClose = "1TZWJOIGQ";
// Whether the form may close (data: TEvent_Form_CloseQuery; default:
// OnCloseQuery).
inline constexpr std::string_view kEvFormCloseQuery = "H5N65CRT3";
// The Tab key on a form (raised on the active control, no data; default:
// the next control, backwards with Shift).
inline constexpr std::string_view kEvFormTab = "KLK925H0T";
// A form about to join the screen's list (raised on the main form while
// there is one; data: the form).
inline constexpr std::string_view kEvScreenAddForm = "8P1CDWREH";
// The application activated and deactivated (generic notify records).
inline constexpr std::string_view kEvAppActivate = "F2V90FAWM";
inline constexpr std::string_view kEvAppDeactivate = "FFMN6LT6E";
// Idle time (data: TEvent_App_Idle; default: OnIdle).
inline constexpr std::string_view kEvAppIdle = "4DQPNF25I";
// A message about to be dispatched by the application (data:
// TEvent_App_Message; default: OnMessage). Handled consumes it.
inline constexpr std::string_view kEvAppMessage = "CK4WYGNAU";
// The main loop about to start (application list, no data).
inline constexpr std::string_view kEvAppRunning = "KQ57V87TC";
// Termination asked (application list; data: bool*, false at the start;
// true keeps the application running).
inline constexpr std::string_view kEvAppTerminate = "HVXLTVSD";
// An exception reached the application (application list; data:
// TEvent_App_Exception; default: OnException, else the message shown).
inline constexpr std::string_view kEvAppException = "EQQVLLL09";

class TCustomForm;

struct TEvent_Form_Close {
  TCustomForm* Form;
  TCustomForm* Sender;
  TCloseAction Action;
};
struct TEvent_Form_CloseQuery {
  TCustomForm* Sender;
  bool CanClose;
};
struct TEvent_App_Idle {
  bool Done;
  // The os::TickCount at which idle work is due next (all ones: none);
  // handlers that drive idle work of their own lower it, and the loop
  // sleeps until then when nothing is left to do at once.
  uint64_t WakeTick = UINT64_MAX;
};
struct TEvent_App_Message {
  TMessage Msg;
  bool Handled;
};
using TMessageEvent = Delegate<void(TMessage& Msg, bool& Handled)>;
struct TEvent_App_Exception {
  TObject* Sender;
  const Exception* E;
};

class TCustomForm : public TWinControl {
  KALO_CLASS(TCustomForm, TWinControl)
 public:
  TCustomForm() : TCustomForm(nullptr) {}
  explicit TCustomForm(TComponent* AOwner);
  // OnDestroy first.
  ~TCustomForm() override;

  std::string Caption() const override;
  // The inside: below the menu bar when the form has a main menu.
  int32_t ClientHeight() const override;
  void SetClientHeight(int32_t Value) override;
  QWidget* ClientWidget() const override { return client_; }

  // The menu bar's menu; the inside keeps its height when it changes.
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* Value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition Value) { position_ = Value; }
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value);
  // The title bar's buttons; a change reaches the window's hints.
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons Value);
  TPopupMode PopupMode() const { return popupMode_; }
  void SetPopupMode(TPopupMode Value) { popupMode_ = Value; }
  // Both flags unless the form clears them.
  uint8_t GetResizeFlags() const { return resizeFlags_; }
  void SetResizeFlags(uint8_t Value) { resizeFlags_ = Value; }

  void Show();
  void Hide();
  // Shows the form and waits until ModalResult is set and the form may
  // close; returns ModalResult. A close handler's exception goes to the
  // application, and the form stays open.
  TModalResult ShowModal();
  // True while ShowModal runs.
  bool Modal() const { return modalLoop_ != nullptr; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value);
  // Asks CloseQuery, then DoClose, and acts on the action: hide, free later
  // (Release), minimise, or stay. Closing the main form ends the application.
  void Close();
  // Through kEvFormCloseQuery; true when the form may close.
  bool CloseQuery();
  // Frees the form once the events being handled are done.
  void Release();

  // The focused control of this form, nil when none.
  TWinControl* ActiveControl() const;
  // Focuses the next control that takes the Tab key after Current
  // (backwards: the one before it).
  void SelectNext(TWinControl* Current, bool Forward);
  // The Tab key in Current through kEvFormTab.
  void TabKey(TWinControl* Current, bool Backward);

  TNotifyEvent OnShow() const { return onShow_; }
  void SetOnShow(TNotifyEvent Value) { onShow_ = Value; }
  // After the form was read from its stream (an exception goes to the
  // application, and the form stays).
  TNotifyEvent OnCreate() const { return onCreate_; }
  void SetOnCreate(TNotifyEvent Value) { onCreate_ = Value; }
  TNotifyEvent OnDestroy() const { return onDestroy_; }
  void SetOnDestroy(TNotifyEvent Value) { onDestroy_ = Value; }
  void DoCreate();
  // Keys typed in any control of the form reach the form's key press
  // (kEvControlKeyPress on the form) first, once each; a key it consumes
  // goes no further.
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool Value) { keyPreview_ = Value; }
  TCloseEvent OnClose() const { return onClose_; }
  void SetOnClose(TCloseEvent Value) { onClose_ = Value; }
  TCloseQueryEvent OnCloseQuery() const { return onCloseQuery_; }
  void SetOnCloseQuery(TCloseQueryEvent Value) { onCloseQuery_ = Value; }

  // Enter or Escape that no control took: Enter clicks the focused button,
  // else the default one; Escape the cancel button. Hidden and disabled
  // buttons are passed over. True when a button was clicked.
  bool DialogKey(uint16_t Key);

  // A form writes every component it owns that has no parent of its own.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool WidgetEvent(QEvent* Event) override;
  // A form stands alone; as a parent component it has none.
  bool HasParent() const override { return false; }

 protected:
  void CaptionChanged() override;
  void BoundsChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoShow();
  TCloseAction DoClose(TCloseAction Action);

 private:
  void DefaultCloseQuery(TComEvent& event);
  void DefaultClose(TComEvent& event);
  void DefaultAppClose(TComEvent& event);
  void DefaultTab(TComEvent& event);
  // Closing of a modal form: CloseQuery and DoClose; false keeps it open.
  bool CloseModal();
  // Puts the menu bar on top and the inside below it.
  void LayoutClient();
  int32_t MenuHeight() const;
  // Moves the window as Position says, just before it is shown.
  void PlaceWindow();
  // The window's flags from BorderStyle and BorderIcons.
  void ApplyWindowFlags();

  QWidget* client_;
  TMainMenu* menu_ = nullptr;
  // The menu's bar; Qt clears it when the menu deletes the bar.
  QPointer<QMenuBar> menuBar_;
  TPosition position_ = poDesigned;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = kDefaultBorderIcons;
  TPopupMode popupMode_ = pmNone;
  uint8_t resizeFlags_ = kResizeRealSize | kResizeToContent;
  TNotifyEvent onCreate_;
  TNotifyEvent onDestroy_;
  TModalResult modalResult_ = mrNone;
  QEventLoop* modalLoop_ = nullptr;
  // Set by the destructor: ShowModal's own flag on its stack, which tells it
  // that the form is gone.
  bool* freed_ = nullptr;
  bool keyPreview_ = false;
  bool tabBackward_ = false;
  TWinControl* tabFrom_ = nullptr;
  TNotifyEvent onShow_;
  TCloseEvent onClose_;
  TCloseQueryEvent onCloseQuery_;
};

class TForm : public TCustomForm {
  KALO_CLASS(TForm, TCustomForm)
 public:
  TForm() : TForm(nullptr) {}
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// A frame: a panel of controls stored as a stream of its own and put on
// forms.
class TFrame : public TWinControl {
  KALO_CLASS(TFrame, TWinControl)
 public:
  TFrame() : TFrame(nullptr) {}
  explicit TFrame(TComponent* AOwner);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
};

// The controls under Parent that Tab visits, in tab order, depth first
// (whether each can take the focus now is the caller's to ask).
std::vector<TWinControl*> TabOrderList(TWinControl* Parent);

// The form (or nil) that a control stands on.
TCustomForm* GetParentForm(TControl* Control);

// Reads a form or frame from a "TPF0" stream: into an instance of the
// stream's class when it is registered, else into `Fallback` (TForm when
// nil). Raises the stream's error for damaged bytes; nothing is left behind.
TComponent* LoadComponentFromStream(TStream& Stream, TComponent* Owner, TClass Fallback = nullptr);
TCustomForm* LoadForm(TStream& Stream, TComponent* Owner = nullptr);

// Sizes of the window system's parts that layouts reckon with.
enum TSystemMetric : uint8_t {
  smVScrollWidth,    // a vertical scroll bar's width
  smHScrollHeight,   // a horizontal scroll bar's height
  smCaptionButton,   // a title-bar button's width
  smSizeFrameX,      // a sizable window's frame, left and right
  smSizeFrameY,      // the same, top and bottom
  smMaximizedWidth,  // the outer size of a maximised window
  smMaximizedHeight,
  // What the window manager draws above a window's client area (its title
  // bar and upper edge) and below it, as it decorates a shown window; 0
  // while no window shows decorations (offscreen, before the first is
  // mapped).
  smDecorationTop,
  smDecorationBottom,
};
inline constexpr int kSystemMetricCount = smDecorationBottom + 1;

class TScreen : public TComponent {
  KALO_CLASS(TScreen, TComponent)
 public:
  TScreen() : TScreen(nullptr) {}
  explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}

  // The part of the screen that windows may take (Qt's available
  // geometry), unless one was set.
  TRect WorkAreaRect() const;
  // Stands in for the real work area from now on; nil gives it back.
  void SetWorkAreaRect(const TRect* Value);
  // From the application's style and the work area, unless one was set.
  int32_t SystemMetric(TSystemMetric Which) const;
  // A value to answer from now on; -1 goes back to the style's.
  void SetSystemMetric(TSystemMetric Which, int32_t Value);

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int Index) const { return forms_.at(Index); }
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  // The primary screen's size, unless one was set.
  int32_t Width() const;
  int32_t Height() const;
  // Stands in for the real screen's rectangle from now on; nil gives it
  // back.
  void SetScreenRect(const TRect* Value);
  int32_t PixelsPerInch() const;

  // Through kEvScreenAddForm on the main form, then into the list.
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);

  // The form the last running ShowModal focused, else the active form.
  TCustomForm* FocusedForm() const;
  // How many ShowModal calls run now.
  int ModalLevel() const { return static_cast<int>(modalForms_.size()); }

 private:
  friend class TCustomForm;
  std::vector<TCustomForm*> forms_;
  // The forms whose ShowModal runs, the newest last.
  std::vector<TCustomForm*> modalForms_;
  bool workAreaSet_ = false;
  TRect workArea_;
  bool screenSet_ = false;
  TRect screen_;
  int32_t metrics_[kSystemMetricCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The text of an error that came without one: its kind and where it
// arose (the sender's name and class, with its owner's name).
inline constexpr char _SEmptyErrorText[] = "Ошибка %s без описания. Источник: %s";
std::string EmptyErrorText(const std::string& Kind, TObject* Sender);

class TApplication : public TComponent {
  KALO_CLASS(TApplication, TComponent)
 public:
  TApplication() : TApplication(nullptr) {}
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* Value) { mainForm_ = Value; }
  std::string Title() const { return title_; }
  void SetTitle(const std::string& Value) { title_ = Value; }
  bool Terminated() const { return terminated_; }
  // The manager whose clients run when the event loop goes idle.
  TIdleManager* IdleManager() const { return idleManager_; }

  TNotifyEvent OnActivate() const { return onActivate_; }
  void SetOnActivate(TNotifyEvent Value) { onActivate_ = Value; }
  TNotifyEvent OnDeactivate() const { return onDeactivate_; }
  void SetOnDeactivate(TNotifyEvent Value) { onDeactivate_ = Value; }
  TIdleEvent OnIdle() const { return onIdle_; }
  void SetOnIdle(TIdleEvent Value) { onIdle_ = Value; }
  TMessageEvent OnMessage() const { return onMessage_; }
  void SetOnMessage(TMessageEvent Value) { onMessage_ = Value; }
  TExceptionEvent OnException() const { return onException_; }
  void SetOnException(TExceptionEvent Value) { onException_ = Value; }

  // Shows the main form, raises kEvAppRunning and runs the event loop until
  // termination is asked and no kEvAppTerminate handler keeps it running.
  void Run();
  void Terminate();
  // Handles the events waiting, then returns.
  void ProcessMessages();
  // True inside ProcessMessages (the core's IsInProcessMessages). Called by
  // top-level code (no loop, no handler running), it also frees the forms
  // released meanwhile.
  bool InProcessMessages() const { return processDepth_ > 0; }
  // One idle step: kEvAppIdle, then one pass of the idle manager. Returns
  // whether more idle work waits at once (then the loop is woken again at
  // once); otherwise NextIdleDue tells when the loop is woken.
  bool Idle();
  // After an Idle that left nothing to do at once: the os::TickCount of the
  // earliest due idle work (all ones: none, the loop sleeps until an event).
  uint64_t NextIdleDue() const { return nextIdleDue_; }
  // The exception being handled (call inside a catch): an EAbort without
  // its log flag is dropped; any other Exception goes through
  // kEvAppException; anything else is shown as it is.
  void HandleException(TObject* Sender);
  void ShowException(const Exception& E);

  void EventListChange(const std::string& id, TEventInfo* entry) override;
  // The cached entry of kEvAppControlMessage; nil while nobody listens.
  TEventInfo* ControlMessageEntry() const { return controlMessageEntry_; }
  // kEvAppMessage for an event on its way (only while somebody listens);
  // true when a handler consumed it.
  bool PreprocessMessage(QObject* Receiver, QEvent* Event);

 private:
  void DefaultIdle(TComEvent& event);
  void DefaultMessage(TComEvent& event);
  void DefaultException(TComEvent& event);
  // Wakes the loop at once, or when NextIdleDue comes.
  void WakeForIdle(bool AtOnce);

  std::unique_ptr<QApplication> ownApp_;
  TCustomForm* mainForm_ = nullptr;
  std::string title_;
  bool terminated_ = false;
  bool inIdle_ = false;
  uint64_t nextIdleDue_ = UINT64_MAX;
  int32_t processDepth_ = 0;
  // Inside Run's loop.
  bool running_ = false;
  TIdleManager* idleManager_;
  QTimer* idleTimer_;
  TEventInfo* idleEntry_ = nullptr;
  TEventInfo* controlMessageEntry_ = nullptr;
  TEventInfo* messageEntry_ = nullptr;
  std::unique_ptr<QObject> messageFilter_;
  TMessageEvent onMessage_;
  TNotifyEvent onActivate_;
  TNotifyEvent onDeactivate_;
  TIdleEvent onIdle_;
  TExceptionEvent onException_;
};

// The application and the screen of the process, created on first use;
// StartWidgets creates them and installs the desktop's message boxes,
// status line, keyboard and clipboard hooks, StopWidgets frees them.
TApplication* Application();
// Whether the application exists (between StartWidgets, or the first
// Application(), and StopWidgets).
bool ApplicationExists();
TScreen* Screen();
void StartWidgets();
void StopWidgets();
