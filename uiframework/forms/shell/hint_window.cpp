/*
 * Shows floating hints that fade out by themselves. A THintMessageHandler measures the text,
 * places a THintForm beside its control or in the middle of the work area, and ties the two
 * lifetimes together through bus events. The form then ages in idle steps and frees itself, which
 * takes the handler along; in the other direction, a dying control, a hide request or a newer hint
 * frees the handler, which frees the form. The handler of a control is found by asking the control
 * over the bus, so no list of hints is kept. A deferred hint waits in a THShowHint for an idle
 * pass and then takes the same path.
 */
#include "uiframework/forms/shell/hint_window.h"

#include <QCursor>
#include <QFrame>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "platform/os/ticks.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/control_focus.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/x_display.h"
#include "uiframework/input/idle_vcl.h"

namespace {

constexpr int32_t kHintPadding = 6;  // added to the text's measures
constexpr int32_t kShadowOffset = 5;
constexpr int32_t kShadowShrink = 3;

const TObjectXMLClasses& HintClasses() {
  static const TObjectXMLClasses classes{"TForm", "THintForm", "TPanel", "TLabel"};
  return classes;
}

// Shown without taking the activation, above the other windows; it never
// takes the focus (a disabled window would grey its text instead).
void MakeFloating(TForm* Form) {
  QWidget* w = Form->Widget();
  w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                    Qt::WindowDoesNotAcceptFocus);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setFocusPolicy(Qt::NoFocus);
}

// The font size that forms of the application use now.
int32_t ApplicationFontSize() {
  TCustomForm* main = Application()->MainForm();
  return main != nullptr ? main->Font()->Size() : 0;
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

}  // namespace

// --- THintForm ------------------------------------------------------------

THintForm::THintForm(TComponent* AOwner) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, FormsModule(), kHintFormLayout, HintClasses());
  panel_ = As<TPanel>(FindComponent("Panel"));
  label_ = As<TLabel>(FindComponent("Label"));
  Contract(panel_ != nullptr && label_ != nullptr, "THintForm: Panel, Label");
  // A flat one-pixel border around the text.
  auto* frame = panel_->WidgetAs<QFrame>();
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame->setLineWidth(1);
  MakeFloating(this);
  idle_ =
      new TIdleClient(Application()->IdleManager(), TIdleMethod::Bind<&THintForm::IdleStep>(this));
}

// The idle client calls back into this form, so it has to go with it.
THintForm::~THintForm() { idle_->Free(); }

std::string THintForm::HintMessage() const { return label_->Caption(); }
void THintForm::SetHintMessage(const std::string& Value) { label_->SetCaption(Value); }

void THintForm::SetUseShadow(bool Value) {
  if (Value == UseShadow()) return;
  if (!Value) {
    FreeAndNil(shadow_);
    return;
  }
  shadow_ = new TForm(this);
  shadow_->SetBorderStyle(bsNone);
  shadow_->SetColor(clBlack);
  MakeFloating(shadow_);
  shadow_->Widget()->setWindowOpacity(kShadowAlpha / 255.0);
}

bool THintForm::UseWordWrap() const { return label_->WordWrap(); }

void THintForm::SetUseWordWrap(bool Value) {
  label_->SetWordWrap(Value);
  // With wrapping, panel and label fill whatever bounds the form was given. Without it they are
  // unaligned, because ShowHint sets their bounds from the text and fits the form to them.
  panel_->SetAlign(Value ? alClient : alNone);
  label_->SetAlign(Value ? alClient : alNone);
}

void THintForm::ShowHint() {
  if (!UseWordWrap()) {
    if (int32_t size = ApplicationFontSize(); size > 0) Font()->SetSize(size);
    // The font must be set before this measurement. A text of 100 x 13 puts the label at (3, 3)
    // and makes the panel and the client area 106 x 19.
    const TSize text = label_->TextExtent(0);
    label_->SetBounds(kHintPadding / 2, kHintPadding / 2, text.cx, text.cy);
    panel_->SetBounds(0, 0, text.cx + kHintPadding, text.cy + kHintPadding);
    SetClientWidth(panel_->Width());
    SetClientHeight(panel_->Height());
  }
  if (shadow_ != nullptr) {
    // A form at (10, 10) of 106 x 19 gets a shadow at (15, 15) of 103 x 16, which sticks out 2
    // pixels to the right and below. The form is shown after it, to lie on top.
    shadow_->SetBounds(Left() + kShadowOffset, Top() + kShadowOffset, Width() - kShadowShrink,
                       Height() - kShadowShrink);
    shadow_->Show();
  }
  Show();
  startTime_ = os::TickCount();
  SetOpacity(0);
}

// Faded runs from 0 (fully shown) to 1 (gone) and must stay in that range for the byte to hold the
// result: 0.5 gives 255 - 128 = 127. The shadow fades in proportion from its own lower starting
// value.
void THintForm::SetOpacity(double Faded) {
  opacity_ = uint8_t(255 - std::lround(255 * Faded));
  Widget()->setWindowOpacity(opacity_ / 255.0);
  if (shadow_ != nullptr)
    shadow_->Widget()->setWindowOpacity((kShadowAlpha - std::lround(kShadowAlpha * Faded)) / 255.0);
}

void THintForm::IdleStep() {
  if (!Widget()->isVisible()) return;
  const uint64_t now = os::TickCount();
  // The cursor over the hint restarts its whole show time and undoes a fade already begun.
  if (Widget()->geometry().contains(QCursor::pos())) {
    startTime_ = now;
    SetOpacity(0);
    return;
  }
  const int64_t elapsed = int64_t(now - startTime_);
  if (elapsed > showTime_) {
    Hide();
    // Free destroys this object, so the step must return without touching a member again.
    Free();
    return;
  }
  // With a show time of 3000 and a fade time of 500, fading starts after 2500, and at 2750 the
  // hint is half faded. A fade time of 0 never reaches the division, as any later tick has already
  // ended the hint above.
  const int64_t fadeFrom = showTime_ - fadeTime_;
  if (elapsed > fadeFrom) {
    SetOpacity(double(elapsed - fadeFrom) / double(fadeTime_));
    return;
  }
  // Nothing changes until the fade, so the client sleeps up to the first tick that passes the
  // strict comparison above. During the fade it does not wait, and each idle step updates the
  // opacity.
  idle_->Wait(startTime_ + uint64_t(fadeFrom) + 1);
}

KALO_PUBLISHED(THintForm) {}

// --- THintMessageHandler ---------------------------------------------------

THintMessageHandler::THintMessageHandler(TWinControl* Control, const std::string& Text,
                                         int64_t Time)
    : control_(Control) {
  // The keeper is the object whose end also ends the hint. Without a control it is the active
  // form, else the main form, else the application, so there is always one to watch.
  keeper_ = Control;
  if (keeper_ == nullptr) keeper_ = Screen()->ActiveForm();
  if (keeper_ == nullptr) keeper_ = Application()->MainForm();
  if (keeper_ == nullptr) keeper_ = Application();
  // One hint per control.
  if (Control != nullptr) {
    // The old handler must go before this one subscribes, or Find could return the new object
    // itself.
    if (THintMessageHandler* old = Find(Control)) old->Free();
    InstallEventHandler(Control, kEvFindHintHandler,
                        TComEventHandler::Bind<&THintMessageHandler::hnd_Find>(this));
    parentForm_ = GetParentForm(Control);
    if (parentForm_ != nullptr)
      InstallEventHandler(parentForm_, kEvHideHintMessages,
                          TComEventHandler::Bind<&THintMessageHandler::hnd_Gone>(this));
  }
  InstallEventHandler(keeper_, kEvBeforeFree,
                      TComEventHandler::Bind<&THintMessageHandler::hnd_Gone>(this));

  // The form has no owner; this handler and the form's own timeout are what end it.
  form_ = new THintForm(nullptr);
  InstallEventHandler(form_, kEvBeforeFree,
                      TComEventHandler::Bind<&THintMessageHandler::hnd_Gone>(this));
  if (int32_t size = ApplicationFontSize(); size > 0) form_->Font()->SetSize(size);
  form_->SetHintMessage(Text);
  form_->SetUseWordWrap(true);
  const int32_t wrap =
      Control != nullptr ? std::max(Control->ClientWidth(), kMinHintWrapWidth) : kMinHintWrapWidth;
  const TSize text = form_->Label()->TextExtent(wrap);
  const int32_t width = text.cx + kHintPadding, height = text.cy + kHintPadding;
  QRect place;
  if (Control != nullptr) {
    // The area starts as the whole client rectangle and is read back after the event, so a
    // listener can narrow it to the part the hint is about.
    TEvent_HintArea area{Control, TRect{0, 0, Control->ClientWidth(), Control->ClientHeight()}};
    SendEvent(GetAppEventList(), kEvHintArea, &area);
    QRect r = ToQRect(area.Rect);
    r.moveTopLeft(Control->Widget()->mapToGlobal(r.topLeft()));
    // In screen coordinates: an area at top 30, 20 high, leaves no room for a hint of 40 (30 - 40
    // = -10), so it goes to 50. QRect's bottom is the last row inside, 49 here, hence the + 1.
    int32_t top = r.top() - height;     // above the area
    if (top < 0) top = r.bottom() + 1;  // no room above: below it
    place = QRect(r.left(), top, width, height);
  } else {
    const QRect work = ToQRect(Screen()->WorkAreaRect());
    place = QRect(0, 0, width, height);
    place.moveCenter(work.center());
  }
  form_->SetBounds(place.left(), place.top(), place.width(), place.height());
  // Without blending the shadow is an opaque black box over the fields.
  form_->SetUseShadow(WindowsBlend());
  form_->SetShowTime(Time != 0 ? Time : kDefaultHintShowTime);
  form_->ShowHint();
}

THintMessageHandler::~THintMessageHandler() {
  const auto gone = TComEventHandler::Bind<&THintMessageHandler::hnd_Gone>(this);
  if (control_ != nullptr)
    RemoveEventHandler(control_, kEvFindHintHandler,
                       TComEventHandler::Bind<&THintMessageHandler::hnd_Find>(this));
  if (parentForm_ != nullptr) RemoveEventHandler(parentForm_, kEvHideHintMessages, gone);
  RemoveEventHandler(keeper_, kEvBeforeFree, gone);
  if (form_ != nullptr) {
    // Unsubscribed and cleared before the form is freed, so that its end does not call hnd_Gone on
    // a handler already being destroyed.
    RemoveEventHandler(form_, kEvBeforeFree, gone);
    THintForm* form = form_;
    form_ = nullptr;
    form->Free();
  }
}

THintMessageHandler* THintMessageHandler::Find(TControl* Control) {
  // Stays nil when no handler on the control answers.
  THintMessageHandler* found = nullptr;
  SendEvent(Control, kEvFindHintHandler, &found);
  return found;
}

void THintMessageHandler::hnd_Find(TComEvent& Event) {
  *static_cast<THintMessageHandler**>(Event.Data) = this;
  Event.Handled = true;
}

void THintMessageHandler::hnd_Gone(TComEvent& Event) {
  // The hint form going by itself is not ours to free again.
  if (EventObject(Event) == form_) {
    RemoveEventHandler(form_, kEvBeforeFree,
                       TComEventHandler::Bind<&THintMessageHandler::hnd_Gone>(this));
    form_ = nullptr;
  }
  // Reached for the form's end, the keeper's end and a hide request alike. If the form is still
  // there, the destructor frees it.
  Free();
}

// --- routines ----------------------------------------------------------------

void ShowHintWindow(const std::string& Text, int64_t Time) {
  // The pointer is not kept: the handler frees itself through hnd_Gone.
  new THintMessageHandler(nullptr, Text, Time);
}

void ShowHintWindow(TControl* Control, const std::string& Text, int64_t Time) {
  if (Control == nullptr) return;
  auto* control = dynamic_cast<TWinControl*>(Control);
  // A control without a window of its own uses its parent, so such siblings share one hint. If
  // that parent is missing, dying or unable to take the focus, the request is dropped silently.
  if (control == nullptr) control = Control->Parent();
  if (control == nullptr || (control->ComponentState() & csDestroying) != 0 || !control->CanFocus())
    return;
  new THintMessageHandler(control, Text, Time);
}

void AbortWithHint(TControl* Control, const std::string& Text, bool SelectFirst) {
  if (SelectFirst) SelectControl(Control);
  ShowHintWindow(Control, Text, 0);
  // Thrown whether or not a hint could be shown, so the caller's operation stops in either case.
  throw EAbort("");
}

void HideHintMessages(TCustomForm* Form) { SendEvent(Form, kEvHideHintMessages, nullptr); }

namespace {

// A hint waiting for the first idle pass of its form's manager.
class THShowHint : public TSBaseClass {
  KALO_CLASS(THShowHint, TSBaseClass)
 public:
  THShowHint(TCustomForm* Form, TControl* Control, const std::string& Text, int64_t Time)
      : form_(Form), control_(Control), text_(Text), time_(Time) {
    idle_ = new TIdleClient(GetIdleManager(Form), TIdleMethod::Bind<&THShowHint::Step>(this));
    InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&THShowHint::hnd_Gone>(this));
  }

 protected:
  ~THShowHint() override {
    RemoveEventHandler(form_, kEvBeforeFree, TComEventHandler::Bind<&THShowHint::hnd_Gone>(this));
    idle_->Free();
  }

 private:
  void Step() {
    // Copied to locals because Free destroys the members. Freeing first also ends the idle client,
    // so the hint is shown only once.
    TControl* control = control_;
    const std::string text = text_;
    const int64_t time = time_;
    Free();
    ShowHintWindow(control, text, time);
  }
  // A form that is freed before the idle pass takes the waiting hint with it.
  void hnd_Gone(TComEvent&) { Free(); }

  TCustomForm* form_;
  TControl* control_;
  std::string text_;
  int64_t time_;
  TIdleClient* idle_;
};

}  // namespace

void ShowHintWhenFormVisible(TCustomForm* Form, TControl* Control, const std::string& Text,
                             int64_t Time) {
  new THShowHint(Form, Control, Text, Time);
}
