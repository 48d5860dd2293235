#include "app/cards/kalo_reg_rf.h"

#include "app/cards/confirm_close.h"
#include "app/cards/idle_message.h"
#include "app/cards/not_fias_address_validator.h"
#include "app/cards/preset_reg_number.h"
#include "app/cards/reg_rf_choices.h"
#include "app/cards/reg_rf_commands.h"
#include "app/cards/reg_rf_edit_warning.h"
#include "app/cards/reg_rf_presets.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/cards/person_document_dates.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/controls.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/record_control.h"

namespace {

TControl* ButtonOf(tCommonViewEditForm* Form, const char* Name) {
  return As<TControl>(FindComponentByName(Form, Name, true));
}

void AttachExportHistory(tCommonViewEditForm* Form, TRowCommand Command) {
  TEvent_RowCommandForm data;
  data.NewDataSet = Form->DataSource->DataSet();
  data.Form = Form;
  data.Command = Command;
  TComEvent event;
  event.Data = &data;
  CallEventSlot("TFHRegRFExportHistory", event);
}

void AttachToCard(TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  if (auto* form = As<tCommonViewEditForm>(data->Form))
    AttachRegRFCardHandlers(form, data->Command);
}

const bool kRegistered = (RegisterEventSlot("CardHandlers_REG_RF", &AttachToCard), true);

}  // namespace

void AttachRegRFCardHandlers(tCommonViewEditForm* Form, TRowCommand Command) {
  TDataSet* data = Form->DataSource->DataSet();
  TDataSetRecordController* controller = GetRecordController(data);
  new TFVRegistryNotFIASAddressContent(controller, Form, "адресе места жительства", "КодАдреса");
  new TFVRegistryNotFIASAddressContent(controller, Form, "адресе регистрации", "АдрРегистр");
  new TFVPersonDocumentDates(controller, "СвязьРФ", "PERS_RF", "КодЛицаРФ", "КодЛицаРФ", "ДокумРФ");
  new TFVRussianPersonDocumentDatesByAge(controller, "PERS_RF", "КодЛицаРФ", "КодЛицаРФ",
                                         "ДокумРФ");

  new TFHRFRegAddressPreset(Form);
  new TFHRegRFDocSelectCheck(Form);
  new TFHRegFRAddressTypeCheck(Form);
  new TFHFocusFields(Form);
  AttachExportHistory(Form, Command);
  new TFHConfirmClose(Form);

  (new TFHCreateCorrectedRegRF(Form, ButtonOf(Form, "Button_Correction")))->UpdateButton();
  (new TFHCreateProlongRegRF(Form, ButtonOf(Form, "Button_Prolong")))->UpdateButton();
  (new TFHExecuteForm5(Form, kForm5Template, kForm5Report, ButtonOf(Form, "Button_Form5")))
      ->UpdateButton();

  if (Command == ROW_DOUBLE) new TIdleMessage(Form, _SRegRFDatePreset);
  if (Command == ROW_DOUBLE || Command == ROW_INSERT) {
    if (data->State() != dsEdit && data->State() != dsInsert) data->Edit();
    // A copy is registered today; a new record keeps a number its opener gave.
    TFHPresetRegNumberOnAdd::GetOrCreate(Form)->ProcessPreset(Command == ROW_DOUBLE ? 1 : 0);
  }
  new TFHRegКАEditWarning(Form);
}
