// Font scaling of forms: the scaler, the resizer of one form and its menu,
// keys, wheel and step timer.
#include "uiframework/forms/layouts/form_resizer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/widgets/timers.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/buttons/actions_button.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/layouts/app_resizer.h"
#include "uiframework/forms/real_size.h"

namespace {

constexpr uint32_t kStepTimerMs = 300;
// Qt events reach the form's message handler numbered as kMsgQtEvent plus the event type, so this
// value can be compared with TMessage::Msg directly.
constexpr uint32_t kMsgWindowStateChange = kMsgQtEvent + QEvent::WindowStateChange;

int32_t WorkAreaWidth() {
  const TRect area = Screen()->WorkAreaRect();
  return area.Right - area.Left;
}

// The smallest font of the control and every control below it.
int32_t SmallestFont(TControl* Control) {
  int32_t smallest = Control->Font()->Size();
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    for (int i = 0; i < w->ControlCount(); ++i)
      smallest = std::min(smallest, SmallestFont(w->Controls(i)));
  return smallest;
}

// The size limits scale with the control, or they would clip it (the
// bound moving away first, so that minimum never passes maximum).
void ScaleConstraints(TSizeConstraints* Limits, int32_t M, int32_t D) {
  // The four results are computed before any limit is set, so writing the maximums twice when
  // growing repeats the same values instead of scaling again. With limits 100 and 150 doubled,
  // setting the minimum first would put 200 above 150. A limit of 0 stays 0.
  const auto scaled = [M, D](int32_t value) { return MulDivRound(value, M, D); };
  const int32_t minWidth = scaled(Limits->MinWidth()), maxWidth = scaled(Limits->MaxWidth());
  const int32_t minHeight = scaled(Limits->MinHeight()), maxHeight = scaled(Limits->MaxHeight());
  if (M > D) {
    Limits->SetMaxWidth(maxWidth);
    Limits->SetMaxHeight(maxHeight);
  }
  Limits->SetMinWidth(minWidth);
  Limits->SetMinHeight(minHeight);
  Limits->SetMaxWidth(maxWidth);
  Limits->SetMaxHeight(maxHeight);
}

void CollectFonts(TControl* Control, std::vector<std::pair<TControl*, int32_t>>& Fonts) {
  Fonts.emplace_back(Control, Control->Font()->Size());
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    for (int i = 0; i < w->ControlCount(); ++i) CollectFonts(w->Controls(i), Fonts);
}

void ScaleFontsAndLimits(TControl* Control, int32_t M, int32_t D) {
  // Sizes taken before any is set: a control that hands its font on to its
  // children would otherwise have them scaled twice.
  std::vector<std::pair<TControl*, int32_t>> fonts;
  CollectFonts(Control, fonts);
  for (auto [control, size] : fonts) {
    control->Font()->SetSize(MulDivRound(size, M, D));
    ScaleConstraints(control->Constraints(), M, D);
  }
}

TResizeForm* FormResizerOf(TCustomForm* Form) {
  TResizeAbstract* resizer = nullptr;
  return TryGetFormResizer(Form, resizer) ? dynamic_cast<TResizeForm*>(resizer) : nullptr;
}

}  // namespace

// ---- Free routines ----

int32_t GetMaxFormFontSize(TCustomForm* Form) {
  // The width the form would have at the minimum font is worked out first, then how often it fits
  // the work area. A form 800 wide at size 10, with a minimum of 8, is 640 wide at 8; on a work
  // area of 1920 the answer is 1920 * 8 / 640 = 24. The last division truncates, so the result
  // errs on the narrow side.
  const int32_t minimum = GetMinFormFontSize();
  if (Form == nullptr) return MulDivRound(minimum, WorkAreaWidth(), 750);
  const int32_t size = Form->Font()->Size();
  // A form without width or font cannot say how wide a font makes it.
  if (size <= 0 || Form->Width() <= 0) return size;
  const int32_t widthAtMinimum = MulDivRound(Form->Width(), minimum, size);
  if (widthAtMinimum <= 0) return size;
  return static_cast<int32_t>(int64_t{WorkAreaWidth()} * minimum / widthAtMinimum);
}

int32_t GetMaxFormFontSize(TResizeAbstract* Resizer) {
  // A resizer that is not a TResizeForm counts as having no form, so its limit depends on the
  // screen alone: with a minimum of 8 and a work area 1500 wide it is 16.
  auto* form = dynamic_cast<TResizeForm*>(Resizer);
  return GetMaxFormFontSize(form != nullptr ? form->Form() : nullptr);
}

int32_t GetDefaultFormFontSize() {
  uint8_t size = 0;
  // A configured 0 counts as not set, so callers do not get it as a size to scale to.
  if (TryGetDefaults(kFontSizeConfigItem, &size) && size != 0) return size;
  return GetMinFormFontSize();
}

void ScaleForm(TControl* Control, int32_t M, int32_t D, bool Lock) {
  // Only the ratio M / D matters here, so callers also pass widths instead of font sizes. The
  // check keeps a zero or negative divisor out of the divisions below.
  if (M == D || M <= 0 || D <= 0) return;
  const int32_t minimum = GetMinFormFontSize();
  // With a smallest font of 10, a minimum of 8 and a request of 6 / 12, the font would end at 5; M
  // becomes 12 * 8 / 10, rounded to 10, and the font ends at 8. If the smallest font is already at
  // the minimum, M becomes D and the second comparison ends the call before anything is locked.
  const int32_t smallest = SmallestFont(Control);
  // No font of the tree ends below the minimum: the factor is lowered.
  if (smallest > 0 && MulDivRound(smallest, M, D) < minimum) M = MulDivRound(D, minimum, smallest);
  if (M == D) return;
  TUpdatesLock lock(Control, Lock);
  // The size limits are scaled before the bounds, so ChangeScale does not run against limits meant
  // for the old size.
  ScaleFontsAndLimits(Control, M, D);
  Control->ChangeScale(M, D);
}

bool TryGetFormResizer(TCustomForm* Form, TResizeAbstract*& Resizer) {
  // Cleared before the event is sent, because a form without a resizer leaves the variable alone
  // and an old pointer in it would pass for an answer.
  Resizer = nullptr;
  if (Form != nullptr) SendEvent(Form, kEvGetFormResizer, &Resizer);
  return Resizer != nullptr;
}

TResizeAbstract* GetFormResizer(TCustomForm* Form) {
  TResizeAbstract* resizer = nullptr;
  Contract(TryGetFormResizer(Form, resizer), "У формы нет объекта масштабирования шрифта");
  return resizer;
}

void AllowScaling(TCustomForm* Form, bool Allow) {
  if (TResizeForm* resizer = FormResizerOf(Form)) resizer->SetAllowScaling(Allow);
}

void AllowResizingState(TCustomForm* Form, bool Allow) {
  if (TResizeForm* resizer = FormResizerOf(Form)) resizer->SetAllowResizeForm(Allow);
}

// ---- TResizeAbstract ----

TResizeAbstract::TResizeAbstract(TCustomForm* Form) : form_(Form) {
  // The form has to see keys before its focused control does, or Ctrl with numeric plus or minus
  // would be missed while an input has the focus.
  form_->SetKeyPreview(true);
  InstallEventHandler(form_, kEvControlKeyDown,
                      TComEventHandler::Bind<&TResizeAbstract::hnd_KeyDown>(this));
  InstallEventHandler(form_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(form_, kEvGetFormResizer,
                      TComEventHandler::Bind<&TResizeAbstract::hnd_GetFormResizer>(this));
  timer_ = new TTimer;
  timer_->SetEnabled(false);
  timer_->SetInterval(kStepTimerMs);
  timer_->SetOnTimer(TNotifyEvent::Bind<&TResizeAbstract::onTimer>(this));
}

// The timer's handler is bound to this object, so the timer must not outlive it.
TResizeAbstract::~TResizeAbstract() { FreeObject(timer_); }

void TResizeAbstract::AttachMenu() {
  TSActionsButton* button = GetSActionsButton(form_);
  SetMenu(button != nullptr ? button : CreateSActionsButton(form_));
}

void TResizeAbstract::SetMenu(TSActionsButton* Button) {
  if (Button == nullptr) return;
  const TNotifyEvent update = TNotifyEvent::Bind<&TResizeAbstract::onUpdateMenu>(this);
  Button->AddItem(_SMaxFontSize, update, TNotifyEvent::Bind<&TResizeAbstract::onMaxFontSize>(this));
  Button->AddItem(_SMinFontSize, update, TNotifyEvent::Bind<&TResizeAbstract::onMinFontSize>(this));
  Button->AddItem(_SIncFontSize, update, TNotifyEvent::Bind<&TResizeAbstract::onIncFontSize>(this));
  Button->AddItem(_SDecFontSize, update, TNotifyEvent::Bind<&TResizeAbstract::onDecFontSize>(this));
}

void TResizeAbstract::SetTimer(int32_t Step) {
  step_ += Step;
  // Switching the timer off and on starts the interval anew. Three quick presses of Ctrl+plus thus
  // add up to a step of 3 and cause one rescaling rather than three.
  timer_->SetEnabled(false);
  timer_->SetEnabled(true);
}

int32_t TResizeAbstract::CheckRangeScale(int32_t Size) {
  const int32_t minimum = GetMinFormFontSize();
  if (Size < minimum) return minimum;
  return std::min(Size, GetMaxFormFontSize(this));
}

void TResizeAbstract::hnd_KeyDown(TComEvent& event) {
  auto* d = static_cast<TEvent_Control_Key*>(event.Data);
  if ((d->Shift & ssCtrl) == 0) return;
  if (d->Key == VK_ADD || d->Key == VK_SUBTRACT) {
    SetTimer(d->Key == VK_ADD ? 1 : -1);
    // The key is cleared so that the focused control does not also take it as input.
    d->Key = 0;
  }
}

void TResizeAbstract::hnd_GetFormResizer(TComEvent& event) {
  *static_cast<TResizeAbstract**>(event.Data) = this;
}

void TResizeAbstract::onUpdateMenu(TObject* Sender) {
  auto* action = dynamic_cast<TAction*>(Sender);
  if (action == nullptr) return;
  const int32_t current = GetCurrentFontSize();
  // Items are told apart by their caption, so the texts compared here must be the same constants
  // that SetMenu passes to AddItem. An item with another caption keeps its state.
  const std::string& caption = action->Caption();
  if (caption == _SMaxFontSize || caption == _SIncFontSize)
    action->SetEnabled(current < GetMaxFormFontSize(this));
  else if (caption == _SMinFontSize || caption == _SDecFontSize)
    action->SetEnabled(GetMinFormFontSize() < current);
}

void TResizeAbstract::onMaxFontSize(TObject*) { SetCurrentFontSize(GetMaxFormFontSize(this)); }
void TResizeAbstract::onMinFontSize(TObject*) { SetCurrentFontSize(GetMinFormFontSize()); }
// One step past either end of the range is possible here; in TResizeForm, SetCurrentFontSize
// brings the value back through CheckRangeScale.
void TResizeAbstract::onIncFontSize(TObject*) { SetCurrentFontSize(GetCurrentFontSize() + 1); }
void TResizeAbstract::onDecFontSize(TObject*) { SetCurrentFontSize(GetCurrentFontSize() - 1); }

void TResizeAbstract::ClearStep() {
  timer_->SetEnabled(false);
  step_ = 0;
}

// ---- TResizeForm ----

TResizeForm::TResizeForm(TCustomForm* Form)
    : TResizeAbstract(Form),
      borderStyle_(Form->BorderStyle()),
      workAreaWidth_(WorkAreaWidth()),
      scrollMargin_(Screen()->SystemMetric(smVScrollWidth) + 4) {
  AttachMenu();
  InstallEventHandler(Form, kEvControlMessage,
                      TComEventHandler::Bind<&TResizeForm::hnd_ControlWnd>(this));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // This object is the context of the connection: deleting it in the destructor disconnects the
    // lambda, which holds a bare pointer to the resizer.
    screenWatch_ = new QObject;
    QObject::connect(screen, &QScreen::availableGeometryChanged, screenWatch_,
                     [this] { DoScaleScreen(); });
  }
  if (Form->Width() > workAreaWidth_) {
    const int32_t border = Screen()->SystemMetric(smSizeFrameX);
    // The frame and scroll margins do not scale, so they are taken off both widths. With a work
    // area of 1280, a border of 4, a margin of 21 and a client width of 1592, the factor is 1230 /
    // 1550. A form too narrow for its margins skips the scaling.
    const int32_t inside = Form->ClientWidth() - 2 * scrollMargin_;
    if (inside > 0) ScaleForm(Form, workAreaWidth_ - 2 * border - 2 * scrollMargin_, inside, true);
    // Set explicitly because the minimum font can stop ScaleForm short of the wanted factor,
    // leaving the form wider than the work area.
    Form->SetWidth(workAreaWidth_);
  }
  SetSizeAndPos();
}

TResizeForm::~TResizeForm() { delete screenWatch_; }

void TResizeForm::SetMenu(TSActionsButton* Button) {
  TResizeAbstract::SetMenu(Button);
  if (Button != nullptr)
    Button->AddItem(_SRestoreFontSize, {}, TNotifyEvent::Bind<&TResizeForm::onRestoreClick>(this));
}

int32_t TResizeForm::GetCurrentFontSize() { return Form()->Font()->Size(); }

void TResizeForm::SetCurrentFontSize(int32_t Size) {
  ResizeAndSetSize(CheckRangeScale(Size), GetCurrentFontSize());
}

void TResizeForm::ResizeAndSetSize(int32_t M, int32_t D) {
  if (!GetAllowScaling()) return;
  ScaleForm(Form(), M, D, true);
  SetSizeAndPos();
}

void TResizeForm::SetSizeAndPos() {
  // While resizing is forbidden the form is not moved either; callers can still change its fonts.
  if (!GetAllowResizeForm()) return;
  if ((Form()->GetResizeFlags() & kResizeToContent) != 0) ResizeForm(Form());
  RepositionForm(Form());
}

void TResizeForm::onTimer(TObject*) {
  TCustomForm* form = Form();
  // A form shown inside another control (a section in a tab) is scaled
  // with its host, never by itself.
  if (form->Parent() != nullptr) {
    ClearStep();
    return;
  }
  try {
    // The step is cut to what the range leaves. At size 10 with limits 8 and 24 it lies between -2
    // and 14, so a pending 20 becomes 14. std::clamp needs its lower bound not above its upper
    // one, hence the std::max for a form whose maximum falls below the minimum.
    const int32_t size = GetCurrentFontSize();
    const int32_t step =
        std::clamp(PendingStep(), GetMinFormFontSize() - size,
                   std::max(GetMaxFormFontSize(this), GetMinFormFontSize()) - size);
    // Stored back because DoScaleForm reads the pending step itself.
    SetPendingStep(step);
    if (step != 0) DoScaleForm();
  } catch (...) {
    // A step left behind by a failure would be added to the user's next key press or wheel turn.
    ClearStep();
    throw;
  }
  ClearStep();
}

void TResizeForm::DoScaleForm() {
  if (!GetAllowScaling()) return;
  const int32_t minimum = GetMinFormFontSize();
  // Read before the first scaling, which changes the current size. A form with all fonts at 10 and
  // a step of 1 goes by 8 / 10 and then 11 / 8 when the minimum is 8.
  const int32_t target = GetCurrentFontSize() + PendingStep();
  {
    // The outer lock spans both scalings, so the form is not shown at the minimum size between
    // them.
    TUpdatesLock lock(Form(), true);
    // Through the minimum, so that repeated steps do not pile up rounding.
    ScaleForm(Form(), minimum, GetCurrentFontSize(), true);
    ResizeAndSetSize(target, minimum);
  }
  SetResizingState(false);
}

void TResizeForm::DoScaleScreen() {
  const int32_t width = WorkAreaWidth();
  // The signal also comes when only the height or position of the work area changes, which needs
  // no scaling. For a change from 1920 to 1280 the factor is 1280 / 1920, turning a font of 12
  // into 8.
  if (width == workAreaWidth_) return;
  ResizeAndSetSize(width, workAreaWidth_);
  workAreaWidth_ = width;
}

void TResizeForm::SetResizingState(bool State) {
  // A form hosted in another control keeps the border style it has there; only a top-level one
  // gets back the style recorded at construction.
  if (!State && Form()->Parent() == nullptr) Form()->SetBorderStyle(borderStyle_);
}

void TResizeForm::onRestoreClick(TObject*) {
  TCustomForm* form = Form();
  form->Widget()->setWindowState(Qt::WindowNoState);
  TUpdatesLock lock(form, true);
  SendResizeResetNotification(form);
  int32_t target = GetMinFormFontSize();
  TResizeAbstract* main = nullptr;
  if (TryGetFormResizer(Application()->MainForm(), main))
    if (auto* app = dynamic_cast<TResizeApplication*>(main)) target = app->GetCurrentFontSize();
  // This bypasses CheckRangeScale, so the application's size is used even above this form's own
  // maximum; ScaleForm still keeps to the minimum.
  ResizeAndSetSize(target, GetCurrentFontSize());
  SetResizingState(false);
}

void TResizeForm::SetAllowResizeForm(bool Allow) {
  // A counter lets independent callers overlap: after two calls with false, one with true leaves
  // it at 1 and resizing stays forbidden. A surplus true at 0 changes nothing.
  forbidResize_ = Allow ? std::max(0, forbidResize_ - 1) : forbidResize_ + 1;
}

void TResizeForm::SetAllowScaling(bool Allow) {
  forbidScaling_ = Allow ? std::max(0, forbidScaling_ - 1) : forbidScaling_ + 1;
}

void TResizeForm::Reset() {
  // Repeated calls must not stack a second handler, which would refit the form twice for each
  // insertion.
  if (resetInstalled_) return;
  resetInstalled_ = true;
  InstallEventHandler(Form(), kEvComponentNotification,
                      TComEventHandler::Bind<&TResizeForm::hnd_InsertingComponent>(this));
}

void TResizeForm::hnd_ControlWnd(TComEvent& event) {
  auto* m = static_cast<TMessage*>(event.Data);
  if (m->Msg == WM_MOUSEWHEEL && m->Event != nullptr) {
    auto* wheel = static_cast<QWheelEvent*>(m->Event);
    // A turn of 240 gives 2 steps and one of -60 gives none.
    if ((wheel->modifiers() & Qt::ControlModifier) == 0) return;
    // Integer division toward zero: a small turn of a fine wheel is no step.
    const int32_t step = wheel->angleDelta().y() / 120;
    if (step != 0) SetTimer(step);
    // Marked as handled even when the step is 0, so that Ctrl+wheel does not scroll the content
    // underneath.
    m->Result = 1;
    event.Handled = true;
    return;
  }
  if (m->Msg == kMsgWindowStateChange && m->Event != nullptr) {
    // A restored window (it was maximised or minimised) is fitted to its
    // content again once the restore has run.
    auto* change = static_cast<QWindowStateChangeEvent*>(m->Event);
    const bool wasBig = (change->oldState() & (Qt::WindowMaximized | Qt::WindowMinimized)) != 0;
    // Going from maximised to minimised is not a restore, so the new state must be checked as well
    // as the old one.
    if (wasBig && Form()->Widget()->windowState() == Qt::WindowNoState) {
      PassEvent(event);
      SetSizeAndPos();
    }
  }
}

void TResizeForm::hnd_InsertingComponent(TComEvent& event) {
  auto* d = static_cast<TEvent_Component_Notification*>(event.Data);
  TCustomForm* form = Form();
  if (d->Operation != opInsert) return;
  auto* control = dynamic_cast<TWinControl*>(d->AComponent);
  // Non-visual components and controls owned by something other than this form are left as they
  // are.
  if (control == nullptr || control->Owner() != form) return;
  // The control's own font size is the divisor: one made at 8 and put into a form at 12 grows by
  // 12 / 8, while one already at the form's size is left unscaled.
  ScaleForm(control, GetCurrentFontSize(), control->Font()->Size(), true);
  SetSizeAndPos();
  // A form owned by another form may change that owner's content size, so the owner is refitted
  // after this one has its new size.
  if (auto* owner = dynamic_cast<TCustomForm*>(form->Owner())) {
    TResizeAbstract* resizer = nullptr;
    if (TryGetFormResizer(owner, resizer)) resizer->SetSizeAndPos();
  }
}
