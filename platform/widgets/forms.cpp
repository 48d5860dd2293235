/*
 * Runs the windows of a program and the application loop that drives them. Application and Screen
 * create the two shared objects on first use, and a form enters the screen's list when it is built
 * and leaves it when it is destroyed. Showing a form places and activates its window; a modal form
 * also nests an event loop, which ends once a result is set and the close handlers agree. Between
 * events a single-shot timer runs the idle work and is armed again according to what that work
 * reports. Failures caught on the way go to HandleException, which must be called from inside a
 * catch block.
 */
#include "platform/widgets/forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <functional>
#include <typeinfo>

#include "core/idle/idle.h"
#include "platform/classes/filer.h"
#include "platform/classes/stream.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"
#include "platform/widgets/desktop_hooks.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/printers.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/russian_texts.h"
#include "platform/widgets/safe_free.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"

namespace {

// StartWidgets creates both objects and StopWidgets frees them. Code that may run during the
// shutdown tests these pointers directly, because Application() and Screen() call StartWidgets
// when they find null.
TApplication* gApplication = nullptr;
TScreen* gScreen = nullptr;

// The controls of a form that Tab visits, in tab order, depth first.
void CollectTabOrder(TWinControl* parent, std::vector<TWinControl*>* out) {
  std::vector<TWinControl*> children;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) children.push_back(w);
  std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
    // Compared as unsigned, a tab order of -1 becomes the largest value and sorts last. The stable
    // sort leaves controls of equal order in the order of their parent's list.
    return static_cast<uint32_t>(a->TabOrder()) < static_cast<uint32_t>(b->TabOrder());
  });
  for (TWinControl* w : children) {
    // A control without children is listed even when it is no tab stop: ActiveControl has to find
    // it, and SelectNext filters the list itself.
    if (w->ControlCount() == 0) {
      out->push_back(w);
    } else {
      // A container comes before its children, and only if it can take the focus itself.
      if (w->TabStop() && w->Widget()->focusPolicy() != Qt::NoFocus) out->push_back(w);
      CollectTabOrder(w, out);
    }
  }
}

// The first shown, enabled button under Parent, depth first, that Wanted
// picks.
TButton* FindButton(TWinControl* parent, bool (*wanted)(const TButton*)) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    // A hidden or disabled container rules out everything inside it, so its subtree is not
    // searched.
    if (!c->Visible() || !c->Enabled()) continue;
    if (auto* b = dynamic_cast<TButton*>(c); b != nullptr && wanted(b)) return b;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TButton* found = FindButton(w, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

// --- TCustomForm ------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner, new QWidget), client_(new QWidget(Widget())) {
  // The form object decides how long its window lives; closing the window must not make Qt delete
  // it.
  Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
  Widget()->setFocusPolicy(Qt::NoFocus);
  SetVisible(false);
  Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // The handler runs first, while the form is still whole. An exception must not leave a
  // destructor, or the program would end, so it is reported here.
  if (onDestroy_) {
    try {
      onDestroy_(this);
    } catch (...) {
      Application()->HandleException(this);
    }
  }
  // The menu's bar is the menu's, not the window's.
  if (menuBar_ != nullptr) menuBar_->setParent(nullptr);
  if (gScreen != nullptr) gScreen->RemoveForm(this);
  if (gApplication != nullptr && gApplication->MainForm() == this)
    gApplication->SetMainForm(nullptr);
  // If ShowModal is waiting on this form, its loop is ended and the flag on its stack is set,
  // which tells it not to touch the form again.
  if (modalLoop_ != nullptr) modalLoop_->quit();
  if (freed_ != nullptr) *freed_ = true;
}

std::string TCustomForm::Caption() const { return caption_; }

void TCustomForm::CaptionChanged() { Widget()->setWindowTitle(ToQString(caption_)); }

void TCustomForm::DoCreate() {
  if (!onCreate_) return;
  try {
    onCreate_(this);
  } catch (...) {
    Application()->HandleException(this);
  }
}

int32_t TCustomForm::MenuHeight() const {
  return menuBar_ != nullptr ? menuBar_->sizeHint().height() : 0;
}

// Puts the menu bar across the top and gives the client the rest: with a height of 300 and a bar
// of 22, the client starts at 22 and is 278 high. It never gets a negative height.
void TCustomForm::LayoutClient() {
  int32_t bar = MenuHeight();
  if (bar > 0) menuBar_->setGeometry(0, 0, Width(), bar);
  client_->setGeometry(0, bar, Width(), std::max(Height() - bar, 0));
}

int32_t TCustomForm::ClientHeight() const { return Height() - MenuHeight(); }
void TCustomForm::SetClientHeight(int32_t Value) { SetHeight(Value + MenuHeight()); }

void TCustomForm::BoundsChanged() {
  LayoutClient();
  TWinControl::BoundsChanged();
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == menu_) return;
  // Measured before the bar changes, so that the room for the controls stays the same: a client
  // height of 300 with a new bar of 22 makes the form 322 high.
  int32_t inside = ClientHeight();
  if (menu_ != nullptr) {
    menuBar_->setParent(nullptr);
    menu_->RemoveFreeNotification(this);
  }
  menu_ = Value;
  menuBar_ = Value != nullptr ? Value->QtMenuBar() : nullptr;
  if (menu_ != nullptr) {
    // Asks to be told when the menu is destroyed, so that Notification can drop both pointers to
    // it.
    menu_->FreeNotification(this);
    menuBar_->setParent(Widget());
    menuBar_->show();
  }
  SetClientHeight(inside);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == menu_) {
    // The menu is half gone: only the bar is asked (if it is still there).
    if (menuBar_ != nullptr) menuBar_->setParent(nullptr);
    menu_ = nullptr;
    menuBar_ = nullptr;
    // Unlike SetMenu, this leaves the form's height alone: the client grows into the space of the
    // bar and the aligned controls follow.
    LayoutClient();
    AlignControls();
  }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  borderStyle_ = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  borderIcons_ = Value;
  ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags() {
  // The flags are built from nothing each time, so a change of style leaves no hints of the former
  // one behind. The dialog and tool styles replace Qt::Window instead of adding to it.
  Qt::WindowFlags flags = Qt::Window;
  // The window manager keeps the size of a fixed frame (a hint only: the
  // program may still resize the form).
  Qt::WindowFlags fixed = Qt::MSWindowsFixedSizeDialogHint;
  switch (borderStyle_) {
    case bsNone:
      flags |= Qt::FramelessWindowHint;
      break;
    case bsSingle:
      flags |= fixed;
      break;
    case bsDialog:
      flags = Qt::Dialog | fixed;
      break;
    case bsToolWindow:
      flags = Qt::Tool | fixed;
      break;
    case bsSizeToolWin:
      flags = Qt::Tool;
      break;
    default:
      break;
  }
  // With the default icons Qt chooses the title bar itself, and a form without a border has none
  // to customize.
  if (borderIcons_ != kDefaultBorderIcons && borderStyle_ != bsNone) {
    // The title bar shows only the buttons asked for; the close button
    // comes with the system menu.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & (1 << biSystemMenu))
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (borderIcons_ & (1 << biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (borderIcons_ & (1 << biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    if (borderIcons_ & (1 << biHelp)) flags |= Qt::WindowContextHelpButtonHint;
  }
  // Qt hides a window when its flags are set, so one that was on screen has to be shown again.
  bool shown = Widget()->isVisible();
  Widget()->setWindowFlags(flags);
  if (shown) Widget()->show();
}

// Centres the form over its owner form, else over the main form, else on the primary screen. An
// owner form that is hidden leads straight to the screen, and so does a main form that would be
// centred over itself. Other positions keep the bounds as they are.
void TCustomForm::PlaceWindow() {
  QRect area;
  TCustomForm* over = nullptr;
  switch (position_) {
    case poOwnerFormCenter:
      over = dynamic_cast<TCustomForm*>(Owner());
      [[fallthrough]];
    case poMainFormCenter:
      if (over == nullptr) over = Application()->MainForm();
      if (over != nullptr && over != this && over->Widget()->isVisible()) {
        area = over->Widget()->frameGeometry();
        break;
      }
      [[fallthrough]];
    case poScreenCenter:
    case poDesktopCenter:
      if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
      break;
    default:
      return;
  }
  // No screen was found, so there is nothing to centre on.
  if (area.isEmpty()) return;
  // A form of 800 by 600 on an area of 1920 by 1040 at the origin goes to 559, 219. For a form
  // larger than the area the corner would fall outside, and the limits below hold it at the left
  // and top edges.
  QPoint corner = area.center() - QPoint(Width() / 2, Height() / 2);
  // The title bar the window manager draws above the client stays within.
  SetBounds(std::max(corner.x(), area.left()),
            std::max(corner.y(), area.top() + Screen()->SystemMetric(smDecorationTop)), Width(),
            Height());
}

void TCustomForm::Show() {
  // Placed before it is shown, so that the window does not appear in one spot and jump to another.
  PlaceWindow();
  SetVisible(true);
  Widget()->show();
  Widget()->raise();
  // A window that appears takes the keyboard at once: the desktop may leave
  // it with the window the user worked in before (no user time of the new
  // window yet), and keys typed then would be lost behind a modal one.
  if (Widget()->isWindow()) Widget()->activateWindow();
  DoShow();
}

void TCustomForm::Hide() {
  SetVisible(false);
  Widget()->hide();
}

void TCustomForm::DoShow() { SendNotifyEvent(this, kEvFormShow, onShow_); }

TModalResult TCustomForm::ShowModal() {
  // The form has a single modalLoop_ pointer, so a second modal run inside the first could not be
  // told apart from it.
  if (modalLoop_ != nullptr) throw EInvalidOperation("Окно уже открыто как модальное");
  modalResult_ = mrNone;
  Widget()->setWindowModality(Qt::ApplicationModal);
  Show();
  // The form may die while the loop runs (its owner goes): what is needed
  // after that lives here, on this stack.
  QEventLoop loop;
  bool freed = false;
  modalLoop_ = &loop;
  freed_ = &freed;
  // Taken from the screen now, because the list must be reachable after the form has been
  // destroyed.
  std::vector<TCustomForm*>& modal = Screen()->modalForms_;
  modal.push_back(this);
  TCustomForm* self = this;
  // Removes the form from the list by comparing pointers, without reading through self, so it also
  // works when the form is gone.
  auto leave = [&modal, self] { std::erase(modal, self); };
  try {
    for (;;) {
      loop.exec();
      // No member may be used on this path; even modalLoop_ belongs to a destroyed object.
      if (freed) {
        leave();
        return mrCancel;
      }
      // The loop can end without a result, and then the form simply goes on waiting.
      if (modalResult_ == mrNone) continue;
      bool closed = false;
      try {
        // When a handler refuses, CloseModal sets the result back to mrNone and the loop starts
        // again.
        closed = CloseModal();
      } catch (...) {
        // A close handler failed (say, the post of the form's record): the
        // user sees why and the form stays open to mend it.
        modalResult_ = mrNone;
        Application()->HandleException(this);
      }
      if (closed) break;
    }
  } catch (...) {
    leave();
    // Both pointers lead to variables of this call and must not outlast it, but they can be
    // cleared only while the form exists.
    if (!freed) {
      modalLoop_ = nullptr;
      freed_ = nullptr;
    }
    throw;
  }
  leave();
  modalLoop_ = nullptr;
  freed_ = nullptr;
  // Otherwise a later plain Show would still block the other windows.
  Widget()->setWindowModality(Qt::NonModal);
  return modalResult_;
}

// Asks twice: CloseQuery may refuse, and then a close handler may set caNone. With another action
// the form is hidden, and caFree also hands it to Release.
bool TCustomForm::CloseModal() {
  TCloseAction action = CloseQuery() ? DoClose(caHide) : caNone;
  if (action == caNone) {
    modalResult_ = mrNone;
    return false;
  }
  Hide();
  if (action == caFree) Release();
  return true;
}

void TCustomForm::SetModalResult(TModalResult Value) {
  modalResult_ = Value;
  // Ending the loop does not close the form yet; ShowModal wakes up and lets CloseModal decide.
  // Setting mrNone leaves the loop running.
  if (Value != mrNone && modalLoop_ != nullptr) modalLoop_->quit();
}

bool TCustomForm::CloseQuery() {
  // The answer starts as true, and the handlers change it in place through the event's data
  // pointer. OnCloseQuery is reached by way of the default handler.
  TEvent_Form_CloseQuery data{this, true};
  SendEventEx(this, kEvFormCloseQuery, &data,
              TComEventHandler::Bind<&TCustomForm::DefaultCloseQuery>(this));
  return data.CanClose;
}

void TCustomForm::DefaultCloseQuery(TComEvent& event) {
  auto* d = static_cast<TEvent_Form_CloseQuery*>(event.Data);
  if (onCloseQuery_) onCloseQuery_(this, d->CanClose);
}

TCloseAction TCustomForm::DoClose(TCloseAction Action) {
  // One record goes down the whole chain: the form's close event, then by default the
  // application's form-close event, then by default OnClose. They all change the same Action,
  // which is read back at the end.
  TEvent_Form_Close data{this, this, Action};
  SendEventEx(this, kEvFormClose, &data, TComEventHandler::Bind<&TCustomForm::DefaultClose>(this));
  return data.Action;
}

void TCustomForm::DefaultClose(TComEvent& event) {
  SendEventEx(GetAppEventList(), kEvAppFormClose, event.Data,
              TComEventHandler::Bind<&TCustomForm::DefaultAppClose>(this));
}

void TCustomForm::DefaultAppClose(TComEvent& event) {
  auto* d = static_cast<TEvent_Form_Close*>(event.Data);
  if (onClose_) onClose_(this, d->Action);
}

void TCustomForm::Close() {
  // A modal form is only marked as cancelled here. The close handlers are asked later by
  // CloseModal, so they do not run twice for one close.
  if (modalLoop_ != nullptr) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = DoClose(caHide);
  if (action == caNone) return;
  // Closing the main form ends the program, whatever the action is, as long as it is not caNone.
  if (gApplication != nullptr && gApplication->MainForm() == this) {
    Hide();
    gApplication->Terminate();
    return;
  }
  switch (action) {
    case caHide:
      Hide();
      break;
    case caMinimize:
      Widget()->showMinimized();
      break;
    default:
      Hide();
      Release();
      break;
  }
}

// The call often comes from one of the form's own handlers, which still has to return into the
// form, so the form is not deleted on the spot.
void TCustomForm::Release() { FreeLater(this); }

TWinControl* TCustomForm::ActiveControl() const {
  QWidget* focus = QApplication::focusWidget();
  std::vector<TWinControl*> all;
  CollectTabOrder(const_cast<TCustomForm*>(this), &all);
  // The focused widget must be the control's own widget; otherwise the answer is null. The cast
  // drops const just to match CollectTabOrder, which changes nothing.
  for (TWinControl* w : all)
    if (w->Widget() == focus) return w;
  return nullptr;
}

void TCustomForm::SelectNext(TWinControl* Current, bool Forward) {
  std::vector<TWinControl*> order;
  CollectTabOrder(this, &order);
  order.erase(std::remove_if(order.begin(), order.end(),
                             [&](TWinControl* w) {
                               // Current stays in the list even if it is no tab stop, because its
                               // place is where the search starts.
                               return w != Current && (!w->TabStop() || !w->CanFocus());
                             }),
              order.end());
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), Current);
  // If Current is not in the list, the start is chosen so that the step lands on the first control
  // going forward and on the last going backward. The remainder wraps round: of three controls,
  // forward from 2 gives 0 and backward from 0 gives 2.
  size_t i = at == order.end() ? (Forward ? order.size() - 1 : 0) : at - order.begin();
  size_t next = Forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
  if (order[next] != Current) order[next]->SetFocus();
}

void TCustomForm::TabKey(TWinControl* Current, bool Backward) {
  // The default handler gets nothing but the event, so the direction and the starting control are
  // passed to it through these fields.
  tabBackward_ = Backward;
  tabFrom_ = Current;
  TComEventHandler def = TComEventHandler::Bind<&TCustomForm::DefaultTab>(this);
  // With no current control there is nobody to send the event to, so the default handler is called
  // directly.
  if (Current == nullptr) {
    TComEvent event;
    def(event);
  } else {
    SendEventEx(Current, kEvFormTab, nullptr, def);
  }
}

void TCustomForm::DefaultTab(TComEvent&) { SelectNext(tabFrom_, !tabBackward_); }

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TWinControl::GetChildren(Proc, Root);
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    // Components without a parent are not found among the child controls and are handed over here;
    // the rest are left to their parents, so that none is passed twice.
    if (!c->HasParent() || c->GetParentComponent() == nullptr) Proc(c);
  }
}

bool TCustomForm::WidgetEvent(QEvent* Event) {
  if (Event->type() == QEvent::Resize) LayoutClient();  // before the aligned controls
  if (Event->type() == QEvent::Close) {
    // The window's close button: the form decides.
    Event->ignore();
    Close();
    return true;
  }
  if (TWinControl::WidgetEvent(Event)) return true;
  // Keys reach the form's window when the focused control left them.
  if (Event->type() != QEvent::KeyPress) return false;
  uint16_t key = VirtualKeyOf(static_cast<QKeyEvent*>(Event)->key());
  return (key == VK_RETURN || key == VK_ESCAPE) && DialogKey(key);
}

bool TCustomForm::DialogKey(uint16_t Key) {
  TButton* button = nullptr;
  if (Key == VK_RETURN) {
    // For Enter a focused button goes before the default one. If that button is disabled or no
    // button is found, the key counts as not handled.
    button = dynamic_cast<TButton*>(ActiveControl());
    if (button == nullptr) button = FindButton(this, [](const TButton* b) { return b->Default(); });
  } else if (Key == VK_ESCAPE) {
    button = FindButton(this, [](const TButton* b) { return b->Cancel(); });
  }
  if (button == nullptr || !button->Enabled()) return false;
  button->Click();
  return true;
}

// --- TFrame -----------------------------------------------------------------

TFrame::TFrame(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
}

void TFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TWinControl::GetChildren(Proc, Root);
  // The frame's own non-visual components are passed on only when the frame itself is the root.
  if (Root == this)
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
}

std::vector<TWinControl*> TabOrderList(TWinControl* Parent) {
  std::vector<TWinControl*> order;
  CollectTabOrder(Parent, &order);
  return order;
}

TCustomForm* GetParentForm(TControl* Control) {
  // The search starts with the control itself, so a form is its own parent form.
  while (Control != nullptr) {
    if (auto* f = dynamic_cast<TCustomForm*>(Control)) return f;
    Control = Control->Parent();
  }
  return nullptr;
}

// --- Loading from streams ---------------------------------------------------

TComponent* LoadComponentFromStream(TStream& Stream, TComponent* Owner, TClass Fallback) {
  int64_t start = Stream.Position();
  std::string className;
  {
    // This first reader only looks at the prefix to learn the class name. The stream is then set
    // back, because the second reader needs the signature and prefix again.
    Owned<TReader> peek = MakeOwned<TReader>(&Stream, 256);
    peek->ReadSignature();
    TFilerFlags flags;
    int position;
    peek->ReadPrefix(flags, position);
    className = peek->ReadStr();
  }
  Stream.SetPosition(start);
  TClass cls = GetClass(className);
  // A class name that is not registered, or that is no component, does not stop the load: the
  // fallback class is created, or TForm when none is given.
  if (cls == nullptr || !cls->InheritsFrom(TComponent::StaticClass()))
    cls = Fallback != nullptr ? Fallback : TForm::StaticClass();
  // Held by an owning pointer until the end, so that a read that throws does not leave the
  // half-loaded component behind.
  Owned<TComponent> root(As<TComponent>(cls->CreateInstance()));
  if (Owner != nullptr) Owner->InsertComponent(root.get());
  Owned<TReader> reader = MakeOwned<TReader>(&Stream);
  reader->ReadRootComponent(root.get());
  // Called once the whole tree has been read, so that OnCreate finds the controls and their
  // properties in place.
  if (auto* form = As<TCustomForm>(root.get())) form->DoCreate();
  return root.release();
}

TCustomForm* LoadForm(TStream& Stream, TComponent* Owner) {
  return As<TCustomForm>(LoadComponentFromStream(Stream, Owner, TForm::StaticClass()));
}

// --- TScreen ----------------------------------------------------------------

TCustomForm* TScreen::ActiveForm() const {
  QWidget* active = QApplication::activeWindow();
  for (TCustomForm* f : forms_)
    if (f->Widget() == active) return f;
  return nullptr;
}

TCustomForm* TScreen::FocusedForm() const {
  // The last modal form opened counts as focused, even if the desktop has another window active.
  return modalForms_.empty() ? ActiveForm() : modalForms_.back();
}

TWinControl* TScreen::ActiveControl() const {
  TCustomForm* f = ActiveForm();
  return f == nullptr ? nullptr : f->ActiveControl();
}

void TScreen::SetScreenRect(const TRect* Value) {
  // A rectangle replaces the real screen in Width and Height; null goes back to the real one.
  screenSet_ = Value != nullptr;
  if (Value != nullptr) screen_ = *Value;
}

int32_t TScreen::Width() const {
  if (screenSet_) return screen_.Right - screen_.Left;
  QScreen* s = QGuiApplication::primaryScreen();
  return s == nullptr ? 0 : s->geometry().width();
}

int32_t TScreen::Height() const {
  if (screenSet_) return screen_.Bottom - screen_.Top;
  QScreen* s = QGuiApplication::primaryScreen();
  return s == nullptr ? 0 : s->geometry().height();
}

int32_t TScreen::PixelsPerInch() const {
  QScreen* s = QGuiApplication::primaryScreen();
  // Adding 0.5 before the cut rounds to the nearest: 95.6 gives 96.
  return s == nullptr ? 96 : static_cast<int32_t>(s->logicalDotsPerInchX() + 0.5);
}

void TScreen::AddForm(TCustomForm* Form) {
  // This is called from the form's constructor, so the main form's listeners get a form whose
  // derived part is not built yet and which is not in the list yet.
  if (TCustomForm* main = Application()->MainForm()) SendEvent(main, kEvScreenAddForm, Form);
  forms_.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
}

// --- TApplication -----------------------------------------------------------

namespace {

// Offers every event on its way through the application to kEvAppMessage.
class TMessageFilter : public QObject {
 public:
  explicit TMessageFilter(TApplication* app) : app_(app) {}
  bool eventFilter(QObject* receiver, QEvent* event) override {
    try {
      return app_->PreprocessMessage(receiver, event);
    } catch (...) {
      app_->HandleException(app_);
      // An exception must not travel through Qt's event delivery. The event that failed counts as
      // handled and goes no further.
      return true;
    }
  }

 private:
  TApplication* app_;
};

// An event was delivered since the last idle step (the idle timer's own
// and those of the step itself do not count); one application at a time.
bool gEventsSinceIdle = true;

// Notes every event delivered in the application, for the idle step.
class TIdleEventWatch : public QObject {
 public:
  TIdleEventWatch(QObject* Parent, std::function<void(QObject*)> Seen)
      : QObject(Parent), seen_(std::move(Seen)) {}
  bool eventFilter(QObject* receiver, QEvent*) override {
    seen_(receiver);
    // The watch only observes: returning false lets the event go on to its receiver.
    return false;
  }

 private:
  std::function<void(QObject*)> seen_;
};

// QApplication keeps referring to the argument count and list for as long as it lives, so they
// cannot be local variables.
int gArgc = 1;
char gArg0[] = "kalo";
char* gArgv[] = {gArg0, nullptr};
}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // An application object made by the host is used as it is; only one made here is owned and later
  // destroyed here.
  if (QApplication::instance() == nullptr) ownApp_ = std::make_unique<QApplication>(gArgc, gArgv);
  idleManager_ = new TIdleManager;
  idleTimer_ = new QTimer;
  idleTimer_->setSingleShot(true);
  // The idle step runs from the timer, in the loop's ordinary dispatch:
  // a step may open a modal loop (the login, a message box), and a loop
  // nested in the dispatcher's "about to block" moment would never get the
  // window system's events (no painting, no input). When the loop is about
  // to wait after other events, the timer is armed to run the step at once.
  QObject::connect(idleTimer_, &QTimer::timeout, idleTimer_, [this] {
    if (inIdle_) return;
    // Inside ProcessMessages the step waits for the loop's next wait: the
    // caller of ProcessMessages is in the middle of its own work.
    if (processDepth_ > 0) {
      // Marks the idle step as still owed, so that the next time the loop is about to wait the
      // timer is armed again.
      gEventsSinceIdle = true;
      return;
    }
    gEventsSinceIdle = false;
    WakeForIdle(Idle());
  });
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   idleTimer_, [this] {
                     if (inIdle_ || !gEventsSinceIdle) return;
                     // A timer that is already due is left alone, while one waiting for a later
                     // moment is brought forward.
                     if (!idleTimer_->isActive() || idleTimer_->remainingTime() > 0)
                       idleTimer_->start(0);
                   });
  // The watch is a child of the timer and goes with it.
  gEventsSinceIdle = true;
  qApp->installEventFilter(new TIdleEventWatch(idleTimer_, [this](QObject* receiver) {
    // If the timer's own events counted, every idle step would call for another one and the loop
    // would never sleep.
    if (!inIdle_ && receiver != idleTimer_) gEventsSinceIdle = true;
  }));
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, idleTimer_,
                   [this](Qt::ApplicationState state) {
                     try {
                       if (state == Qt::ApplicationActive)
                         SendNotifyEvent(this, kEvAppActivate, onActivate_);
                       else if (state == Qt::ApplicationInactive)
                         SendNotifyEvent(this, kEvAppDeactivate, onDeactivate_);
                     } catch (...) {
                       HandleException(this);
                     }
                   });
}

TApplication::~TApplication() {
  if (messageFilter_ != nullptr) qApp->removeEventFilter(messageFilter_.get());
  // The timer goes while the QApplication still exists, since ownApp_ is destroyed after this
  // body. Its connections and the event watch go with it.
  delete idleTimer_;
  FreeObject(idleManager_);
}

void TApplication::EventListChange(const std::string& id, TEventInfo* entry) {
  TComponent::EventListChange(id, entry);
  // The entries are kept in fields so that the frequent events need no search by name.
  if (id == kEvAppIdle) {
    idleEntry_ = entry;
  } else if (id == kEvAppControlMessage) {
    controlMessageEntry_ = entry;
  } else if (id == kEvAppMessage) {
    messageEntry_ = entry;
    // The filter is there only while somebody listens.
    if (entry != nullptr && messageFilter_ == nullptr) {
      messageFilter_ = std::make_unique<TMessageFilter>(this);
      qApp->installEventFilter(messageFilter_.get());
    }
  }
}

bool TApplication::PreprocessMessage(QObject* Receiver, QEvent* Event) {
  // This is asked for every event of the application, so the cheap tests come first, and events
  // for objects that are not widgets pass untouched.
  if (messageEntry_ == nullptr || !Receiver->isWidgetType()) return false;
  TEvent_App_Message data{MessageOf(Event), false};
  SendEventDirectlyEx(messageEntry_, &data,
                      TComEventHandler::Bind<&TApplication::DefaultMessage>(this));
  return data.Handled;
}

void TApplication::DefaultMessage(TComEvent& event) {
  auto* d = static_cast<TEvent_App_Message*>(event.Data);
  if (onMessage_) onMessage_(d->Msg, d->Handled);
}

// Arms the timer for the next idle step: at once when there is more to do, not at all when nothing
// is due, otherwise at the due time. Due at 1500 with the clock at 1200 gives a wait of 300 ms.
void TApplication::WakeForIdle(bool AtOnce) {
  if (AtOnce) {
    idleTimer_->start(0);
    return;
  }
  if (nextIdleDue_ == kIdleNoDue) {
    idleTimer_->stop();  // sleep until an event comes
    return;
  }
  uint64_t now = os::TickCount();
  // At least 1 ms: a pass that did nothing never asks for itself at once.
  uint64_t wait = nextIdleDue_ > now ? nextIdleDue_ - now : 1;
  idleTimer_->start(static_cast<int>(std::min<uint64_t>(wait, INT_MAX)));
}

bool TApplication::Idle() {
  if (inIdle_) return false;
  inIdle_ = true;
  bool more = false;
  try {
    // Done starts as true; a handler sets it to false to ask for another step at once.
    TEvent_App_Idle data{true};
    SendEventDirectlyEx(idleEntry_, &data,
                        TComEventHandler::Bind<&TApplication::DefaultIdle>(this));
    more = idleManager_->Perform() != kIdleNothingDone || !data.Done;
    // With more work the next step follows at once. Otherwise the earlier of the handler's wake
    // time and the idle manager's next due time counts.
    nextIdleDue_ = more ? 0 : std::min(data.WakeTick, idleManager_->NextDue());
  } catch (...) {
    more = true;  // the failed client has moved on; the others still wait their turn
    // Cleared before the report, because a message box runs its own event loop, and idle steps
    // have to go on while it is open.
    inIdle_ = false;
    HandleException(this);
    return more;
  }
  inIdle_ = false;
  return more;
}

void TApplication::DefaultIdle(TComEvent& event) {
  auto* d = static_cast<TEvent_App_Idle*>(event.Data);
  if (onIdle_) onIdle_(this, d->Done);
}

void TApplication::Run() {
  try {
    if (mainForm_ != nullptr) mainForm_->Show();
    SendEvent(GetAppEventList(), kEvAppRunning, nullptr);
  } catch (...) {
    HandleException(this);
    return;
  }
  for (;;) {
    running_ = true;
    // Qt ignores an exit request made before its loop runs, so a Terminate during start-up is seen
    // only through this flag.
    if (!terminated_) QApplication::exec();
    running_ = false;
    bool keepRunning = false;
    try {
      // A listener can set the flag through the pointer to call off the end; the request is then
      // forgotten and the loop starts again.
      SendEvent(GetAppEventList(), kEvAppTerminate, &keepRunning);
    } catch (...) {
      HandleException(this);
    }
    if (!keepRunning) break;
    terminated_ = false;
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
  // Objects waiting to be freed may go only when no other loop, modal form or event handler is
  // under way, since their code could still be on the stack. This is settled before the depth is
  // raised.
  bool topLevel = processDepth_ == 0 && !running_ && Screen()->ModalLevel() == 0 && !InDispatch();
  ++processDepth_;
  try {
    QCoreApplication::processEvents();
    if (topLevel) FreePendingAtTopLevel();
  } catch (...) {
    // The depth has to come down on the failing path too, or the idle timer would put off its step
    // forever.
    --processDepth_;
    throw;
  }
  --processDepth_;
}

std::string EmptyErrorText(const std::string& Kind, TObject* Sender) {
  // Builds a name for the place of the failure: Edit1 of class TEdit owned by Form1 gives
  // "Form1.Edit1 (TEdit)", and without a name of its own "Form1.TEdit".
  std::string origin = "неизвестен";
  if (auto* c = dynamic_cast<TComponent*>(Sender)) {
    origin = c->Name().empty() ? c->ClassName() : c->Name() + " (" + c->ClassName() + ")";
    if (c->Owner() != nullptr && !c->Owner()->Name().empty())
      origin = c->Owner()->Name() + "." + origin;
  } else if (Sender != nullptr) {
    origin = Sender->ClassName();
  }
  return Format(_SEmptyErrorText, Kind.c_str(), origin.c_str());
}

void TApplication::HandleException(TObject* Sender) {
  // A widget that still holds the mouse would keep clicks from reaching the message box.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const auto blank = [](const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
  };
  try {
    // Throws the current exception again to sort it by type. Outside a catch block there is none,
    // and the program would end here.
    throw;
  } catch (const Exception& e) {
    // EAbort stops an operation quietly, unless its flag 0 asks for it to be reported.
    if (e.Is<EAbort>() && !e.GetExceptionFlag(0)) return;
    std::unique_ptr<Exception> held = e.Clone();  // survives the handling
    // A box with an icon and no text tells the user nothing: it names at
    // least what failed and where.
    if (blank(held->Message())) held->SetMessage(EmptyErrorText(held->ClassName(), Sender));
    TEvent_App_Exception data{Sender, held.get()};
    SendEventEx(GetAppEventList(), kEvAppException, &data,
                TComEventHandler::Bind<&TApplication::DefaultException>(this));
  } catch (const std::exception& e) {
    // Exceptions from outside the Exception family are shown directly and do not reach
    // OnException.
    ShowDesktopMessage(blank(e.what()) ? EmptyErrorText(typeid(e).name(), Sender) : e.what(), true);
  } catch (...) {
    ShowDesktopMessage("Неизвестная ошибка", true);
  }
}

void TApplication::DefaultException(TComEvent& event) {
  auto* d = static_cast<TEvent_App_Exception*>(event.Data);
  // A handler replaces the message box; it has to tell the user itself.
  if (onException_)
    onException_(d->Sender, *d->E);
  else
    ShowException(*d->E);
}

void TApplication::ShowException(const Exception& E) { ShowDesktopMessage(E.Message(), true); }

bool ApplicationExists() { return gApplication != nullptr; }

TApplication* Application() {
  if (gApplication == nullptr) StartWidgets();
  return gApplication;
}

TScreen* Screen() {
  if (gScreen == nullptr) StartWidgets();
  return gScreen;
}

void StartWidgets() {
  if (gApplication != nullptr) return;
  // Set first, so that a call of Application() during the steps below returns this object and does
  // not start everything again.
  gApplication = new TApplication;
  gScreen = new TScreen;
  RegisterWidgetClasses();
  InstallQtTranslations();
  InstallDesktopHooks();
  InstallSafeFree();
}

void StopWidgets() {
  if (gApplication == nullptr) return;
  // Undone in reverse: the hooks and the printer go while the application still exists, and the
  // application goes last.
  RemoveSafeFree();
  RemoveDesktopHooks();
  RemoveQtTranslations();
  FreePrinter();
  FreeAndNil(gScreen);
  FreeAndNil(gApplication);
}

KALO_PUBLISHED(TCustomForm) {
  p.Property<int32_t, void (TControl::*)(int32_t)>("ClientWidth", &TControl::ClientWidth,
                                                   &TControl::SetClientWidth);
  p.Property<int32_t, void (TControl::*)(int32_t)>("ClientHeight", &TControl::ClientHeight,
                                                   &TControl::SetClientHeight);
  p.Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  p.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  p.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
      .Default(bsSizeable);
  p.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(0);
  p.Event<TNotifyEvent>("OnShow", "TNotifyEvent", &TCustomForm::OnShow, &TCustomForm::SetOnShow);
  // Handlers read from a stream are set by the time the loader calls DoCreate, which is why
  // OnCreate can be stored with the form.
  p.Event<TNotifyEvent>("OnCreate", "TNotifyEvent", &TCustomForm::OnCreate,
                        &TCustomForm::SetOnCreate);
  p.Event<TNotifyEvent>("OnDestroy", "TNotifyEvent", &TCustomForm::OnDestroy,
                        &TCustomForm::SetOnDestroy);
  p.Event<TCloseEvent>("OnClose", "TCloseEvent", &TCustomForm::OnClose, &TCustomForm::SetOnClose);
  p.Event<TCloseQueryEvent>("OnCloseQuery", "TCloseQueryEvent", &TCustomForm::OnCloseQuery,
                            &TCustomForm::SetOnCloseQuery);
}

KALO_WIDGET_CLASS(TForm);
KALO_WIDGET_CLASS(TFrame);
