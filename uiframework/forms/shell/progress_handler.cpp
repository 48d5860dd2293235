// The handler binds every event of its progress to a virtual routine, so
// derived handlers (the data layer's) replace single answers. Locking the
// other windows keeps the user from starting a second piece of work while
// the first still runs; mouse input to the progress window stays, so its
// cancel button works inside the updates.
#include "uiframework/forms/shell/progress_handler.h"

#include <QApplication>
#include <cmath>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "uiframework/shell/long_running.h"

namespace {

// Compares addresses and never reads through Form, so it may be asked about a pointer whose form
// has been freed.
bool IsLiveForm(TCustomForm* Form) {
  for (int i = 0; i < Screen()->FormCount(); ++i)
    if (Screen()->Forms(i) == Form) return true;
  return false;
}

// Reads or sets a switch: visibility of a control.
void VisibilitySwitch(TControl* Control, TComEvent& event) {
  // The control's visibility is the only record of the switch; no separate flag exists that could
  // disagree with it.
  auto* data = static_cast<tEvent_ProgressSwitch*>(event.Data);
  if (data->SetIt) {
    Control->SetVisible(data->Value);
  } else {
    data->Value = Control->Visible();
  }
}

}  // namespace

tVCLProgressHandler::tVCLProgressHandler(tProgress* Progress, const tStandardProgressParams& Params,
                                         TCustomForm* Form, TProgressBar* Bar, TControl* Text,
                                         TControl* Cancel)
    : progress_(Progress), form_(Form), bar_(Bar), text_(Text), cancel_(Cancel) {
  InstallEventHandler(form_, kEvFormShow,
                      TComEventHandler::Bind<&tVCLProgressHandler::hnd_FormShow>(this));
  InstallEventHandler(form_, kEvFormClose,
                      TComEventHandler::Bind<&tVCLProgressHandler::hnd_FormClose>(this));
  InstallEventHandler(form_, kEvBeforeFree,
                      TComEventHandler::Bind<&tVCLProgressHandler::hnd_FormFree>(this));
  // Without a progress the handler answers no progress events and goes when the form is freed.
  if (progress_ != nullptr) {
    WatchProgressFree(true);
    InstallEventHandlers();
  }
  InstallEventHandler(cancel_, kEvControlClick,
                      TComEventHandler::Bind<&tVCLProgressHandler::hnd_CancelClick>(this));
  cancel_->SetVisible(true);
  form_->SetCaption(Params.Caption);
  bar_->SetVisible(Params.ShowBar);
  bar_->SetMarquee(Params.Marquee);
  cancel_->SetVisible(Params.ShowCancel);
  // Other forms are locked from creation on, even before the window is shown; the Lock of the
  // first show then finds the work done.
  Lock();
  SetActiveLongRunningProccess(true);
}

tVCLProgressHandler::~tVCLProgressHandler() {
  // Comes before the form is freed, so the other windows are enabled again and can take activation
  // when this one disappears.
  Unlock();
  SetActiveLongRunningProccess(false);
  if (form_ != nullptr) {
    // Taken off first, because freeing the form would otherwise call hnd_FormFree and delete this
    // object a second time. When hnd_FormFree itself started the destruction, form_ is already nil
    // and this block is skipped.
    RemoveEventHandler(form_, kEvBeforeFree,
                       TComEventHandler::Bind<&tVCLProgressHandler::hnd_FormFree>(this));
    TCustomForm* form = form_;
    form_ = nullptr;
    FreeObject(form);
  }
}

void tVCLProgressHandler::InstallEventHandlers() { SetupProgressHandlers(true); }

void tVCLProgressHandler::SetupProgressHandlers(bool install) {
  // One table for both directions, so that removal names exactly the handlers that were installed.
  // A new progress event needs just a row here.
  const struct {
    std::string_view id;
    TComEventHandler handler;
  } table[] = {
      {kEvProgressUpdate, TComEventHandler::Bind<&tVCLProgressHandler::hnd_ProgressUpdate>(this)},
      {kEvProgressRatio, TComEventHandler::Bind<&tVCLProgressHandler::hnd_ProgressSetRatio>(this)},
      {kEvProgressSetText, TComEventHandler::Bind<&tVCLProgressHandler::hnd_ProgressSetText>(this)},
      {kEvProgressSwitch1, TComEventHandler::Bind<&tVCLProgressHandler::hnd_ProgressVisible>(this)},
      {kEvProgressSwitch2,
       TComEventHandler::Bind<&tVCLProgressHandler::hnd_ProgressAllowCancel>(this)},
      {kEvProgressConfirmCancel,
       TComEventHandler::Bind<&tVCLProgressHandler::hnd_ProgressConfirmCancel>(this)},
      {kEvProgressSwitch3,
       TComEventHandler::Bind<&tVCLProgressHandler::hnd_ProgressShowRatio>(this)},
  };
  for (const auto& entry : table) SetupEventHandler(progress_, entry.id, entry.handler, install);
}

void tVCLProgressHandler::hnd_ProgressUpdate(TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressUpdate*>(event.Data);
  // Messages run before the flag is read, so a click on cancel handled in this very call is
  // reported at once. Reading clears the flag: one press gives Cancelled = true in one update and
  // false in the next, unless cancel is pressed again.
  if (data->ProcessMessages) ProcessNonKeyboardMessages();
  data->Cancelled = cancelPressed_;
  cancelPressed_ = false;
}

void tVCLProgressHandler::hnd_ProgressSetRatio(TComEvent& event) {
  const float ratio = static_cast<tEvent_ProgressRatio*>(event.Data)->Ratio;
  // The position is the share of the range's length, as the bars of the
  // program's windows always start at 0.
  bar_->SetPosition(static_cast<int32_t>(std::lround((bar_->Max() - bar_->Min()) * ratio)));
  // A ratio brings the bar up even if the parameters had hidden it.
  bar_->SetVisible(true);
}

void tVCLProgressHandler::hnd_ProgressSetText(TComEvent& event) {
  const std::string& text = static_cast<tEvent_ProgressSetText*>(event.Data)->Text;
  // Blank text is replaced by the default; other text is shown as it came, with its outer blanks.
  text_->SetCaption(TrimmedText(text).empty() ? std::string(_SProgressDefaultText) : text);
}

void tVCLProgressHandler::hnd_ProgressVisible(TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressSwitch*>(event.Data);
  if (!data->SetIt) {
    data->Value = form_->Visible();
    return;
  }
  // Once the application is terminating, the window and the locks stay as they are; pending
  // messages are still processed.
  if (Application() != nullptr && !Application()->Terminated()) {
    if (data->Value) {
      // Lock precedes Show so that it records the form and the focus the user had, not those of
      // the progress window. Hiding runs in reverse: the window goes first, then Unlock gives
      // activation and focus back.
      Lock();
      form_->Show();
    } else {
      form_->Hide();
      Unlock();
    }
  }
  ProcessNonKeyboardMessages();
}

void tVCLProgressHandler::hnd_ProgressAllowCancel(TComEvent& event) {
  VisibilitySwitch(cancel_, event);
}

void tVCLProgressHandler::hnd_ProgressShowRatio(TComEvent& event) { VisibilitySwitch(bar_, event); }

void tVCLProgressHandler::hnd_ProgressConfirmCancel(TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressConfirmCancel*>(event.Data);
  // Any answer other than Yes counts as not confirmed.
  data->Confirmed =
      MessageBox(os::AnsiToOem(data->Question), kMbKindConfirmation | kMbYesNo) == kMbResultYes;
}

void tVCLProgressHandler::PressCancel() {
  // Only notes the wish; the work learns of it at its next update. With the button hidden,
  // cancelling is not allowed, so closing the window has no effect either.
  if (cancel_->Visible()) cancelPressed_ = true;
}

void tVCLProgressHandler::Lock() {
  if (locked_) return;
  locked_ = true;
  // Saved before the loop, because Qt takes the focus away from a widget that becomes disabled.
  savedActive_ = Screen()->ActiveForm();
  savedFocus_ = QApplication::focusWidget();
  for (int i = 0; i < Screen()->FormCount(); ++i) {
    TCustomForm* form = Screen()->Forms(i);
    // Forms already disabled are not recorded, so Unlock will not enable what somebody else had
    // locked. With A enabled and B disabled the list holds A alone, and B stays disabled
    // afterwards.
    if (form == form_ || !form->Enabled()) continue;
    form->SetEnabled(false);
    disabled_.push_back(form);
  }
}

void tVCLProgressHandler::Unlock() {
  // Hiding and the destructor both come here; the second call does nothing.
  if (!locked_) return;
  locked_ = false;
  // Forms freed meanwhile left the screen's list.
  for (TCustomForm* form : disabled_)
    if (IsLiveForm(form)) form->SetEnabled(true);
  disabled_.clear();
  // Activation and focus follow the enabling above, since Qt gives no focus to a disabled widget.
  if (savedActive_ != nullptr && IsLiveForm(savedActive_) && savedActive_->Visible())
    savedActive_->Widget()->activateWindow();
  if (savedFocus_ != nullptr) savedFocus_->setFocus();
  savedActive_ = nullptr;
  savedFocus_ = nullptr;
}

void tVCLProgressHandler::hnd_FormShow(TComEvent& event) {
  PassEvent(event);
  // Paints at once instead of queueing, because the work may run for long before messages are
  // processed again. It follows PassEvent so that the picture includes what the other show
  // handlers changed.
  form_->Widget()->repaint();
}

void tVCLProgressHandler::hnd_FormClose(TComEvent& event) {
  // The window must outlast the user's attempt to close it, as the progress still uses it; the
  // close is turned into a press of cancel.
  static_cast<TEvent_Form_Close*>(event.Data)->Action = caNone;
  event.Handled = true;
  PressCancel();
}

void tVCLProgressHandler::hnd_CancelClick(TComEvent& event) {
  PressCancel();
  PassEvent(event);
}

void tVCLProgressHandler::hnd_ProgressFree(TComEvent&) { FreeObject(this); }

void tVCLProgressHandler::WatchProgressFree(bool install) {
  SetupEventHandler(progress_, kEvBeforeFree,
                    TComEventHandler::Bind<&tVCLProgressHandler::hnd_ProgressFree>(this), install);
}

// A form freed by somebody else takes the handler along; the progress is
// then left without a display, which it takes as nobody answering.
void tVCLProgressHandler::hnd_FormFree(TComEvent&) {
  // Cleared before the deletion, or the destructor would free a form that is already being
  // destroyed.
  form_ = nullptr;
  FreeObject(this);
}
