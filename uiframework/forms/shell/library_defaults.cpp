#include "uiframework/forms/shell/library_defaults.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/shell/hint_message.h"

namespace {

void hnd_QuietErrors(void*, TComEvent& event) {
  const Exception* e = static_cast<TEvent_App_Exception*>(event.Data)->E;
  if (e == nullptr || !e->Is<EError>()) return;
  if (e->Is<EHintException>() || static_cast<const EError*>(e)->Silent()) event.Handled = true;
}

void hnd_HintAtActiveControl(void*, TComEvent& event) {
  const Exception* e = static_cast<TEvent_App_Exception*>(event.Data)->E;
  if (e == nullptr || !e->Is<EHintException>()) return;
  TWinControl* control = Screen()->ActiveControl();
  if (control == nullptr) return;
  ShowHintMessage(control, e->Message());
  event.Handled = true;
}

void hnd_FormClosed(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_Form_Close*>(event.Data);
  const TCloseAction asked = data->Action;
  PassEvent(event);
  TCustomForm* form = data->Form;
  if (form == nullptr) return;
  if (form->Parent() != nullptr || (data->Action == asked && !form->Modal())) data->Action = caFree;
}

void hnd_FormCloseKey(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_FormCloseKey*>(event.Data);
  if (data->Key != '\r' || data->Form == nullptr) return;
  if (As<TDBMemo>(data->Form->ActiveControl()) == nullptr) return;
  data->CanClose = false;
  event.Handled = true;
}

}  // namespace

void InstallQuietErrorsDefault(bool Install) {
  SetupAppEventHandler(kEvAppException, ProcToEventHandler(&hnd_QuietErrors), Install);
}

void InstallFormDefaults(bool Install) {
  SetupAppEventHandler(kEvAppException, ProcToEventHandler(&hnd_HintAtActiveControl), Install);
  SetupAppEventHandler(kEvAppFormClose, ProcToEventHandler(&hnd_FormClosed), Install);
  SetupAppEventHandler(kEvAppFormCloseKey, ProcToEventHandler(&hnd_FormCloseKey), Install);
}
