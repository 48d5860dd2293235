/*
 * Closes a form by setting its modal result when a key or a double click arrives. Each closer
 * subscribes to its control in the constructor and ends with that control, so the installer keeps
 * no pointers. The keyboard closer first sends round a question that handlers can refuse; the
 * double-click closer acts at once unless the event was already handled.
 */
#include "uiframework/forms/closers/form_closers.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"

TAbstractFormCloser::TAbstractFormCloser(TControl* Control) : control_(Control) {
  Contract(Control != nullptr, "Закрывателю формы не дан элемент");
  InstallEventHandler(Control, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TAbstractFormCloser::SetModalResult(TModalResult Value) {
  if (TCustomForm* form = GetParentForm(control_)) form->SetModalResult(Value);
}

TKeyboardFormCloser::TKeyboardFormCloser(TCustomForm* Form) : TAbstractFormCloser(Form) {
  InstallEventHandler(Form, kEvControlKeyPress,
                      TComEventHandler::Bind<&TKeyboardFormCloser::hnd_KeyPress>(this));
  // The form has to see keys before the focused child control does, or Enter and Esc typed there
  // would not get here.
  Form->SetKeyPreview(true);
}

namespace {

void AskApplication(void*, TComEvent& event) {
  SendEvent(GetAppEventList(), kEvAppFormCloseKey, event.Data);
}

}  // namespace

void TKeyboardFormCloser::hnd_KeyPress(TComEvent& event) {
  auto* press = static_cast<TEvent_Control_KeyPress*>(event.Data);
  if (press->Key != '\r' && press->Key != '\x1b') return;
  TEvent_FormCloseKey ask{get_Form(), press->Key, true};
  SendEventEx(get_Form(), kEvFormCloseKey, &ask, ProcToEventHandler(AskApplication));
  // After a refusal the key stays untouched and goes on to the control.
  if (!ask.CanClose) return;
  SetModalResult(press->Key == '\r' ? mrOk : mrCancel);
  // Swallows the key, so the focused control does not act on it too.
  press->Key = 0;
  event.Handled = true;
}

TDoubleClickFormCloser::TDoubleClickFormCloser(TControl* Control) : TAbstractFormCloser(Control) {
  InstallEventHandler(Control, kEvControlDblClick,
                      TComEventHandler::Bind<&TDoubleClickFormCloser::hnd_DblClick>(this));
}

void TDoubleClickFormCloser::hnd_DblClick(TComEvent& event) {
  if (event.Handled) return;
  event.Handled = true;
  SetModalResult(mrOk);
}

void InstallFormClosers(TCustomForm* Form, TControl* Control, TCloserModeSet Modes) {
  // The bits are 1 for the keyboard and 2 for the double click: Modes 3 makes both closers, 0
  // makes none.
  if (Modes & CloserModes({cmKeyboard})) new TKeyboardFormCloser(Form);
  if (Modes & CloserModes({cmDblClick})) new TDoubleClickFormCloser(Control);
}
