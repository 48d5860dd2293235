/*
 * Builds the behaviour of a pre-registration card when its form is created. A handler registered
 * on an event slot takes the form out of the event and passes it to one routine, which creates the
 * validators, field rules, choice filters and page switching. These objects are given the form or
 * its record controller, and no pointer to them is kept here. They work together through the
 * fields of the form's main dataset: several of them follow "КодГос-ва" or "КодРежВвод"
 * independently.
 */
#include "app/cards/predreg_card.h"

#include "app/cards/document_issued_by_filter.h"
#include "app/cards/predreg_document_requests.h"
#include "app/cards/predreg_input_mode.h"
#include "app/cards/predreg_rules.h"
#include "app/cards/predreg_scans.h"
#include "app/cards/predreg_validators.h"
#include "app/workspace/workspace_slots.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/cards/document_validators.h"
#include "guestdomain/cards/person_validators.h"
#include "guestdomain/forms/is_entered_flag.h"
#include "guestdomain/forms/issued_by_switch.h"
#include "guestdomain/forms/requery_on_field_change.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/record_control.h"

namespace {

// The command of the card's button comes from the part of the program that
// creates registrations; without it the button cannot do anything.
void AttachCreateRegistryButton(tCommonViewEditForm* Form) {
  auto* button = As<TControl>(FindComponentByName(Form, "Button_CreateRegistry", true));
  // The look-up itself raises an error for a missing name, so this check is for a component that
  // exists but is not a control, for which the cast gives null.
  Contract(button != nullptr, "The registration's creation is a control");
  // The button is described inside the frame but shown on the form's common control panel, at its
  // right end.
  button->SetParent(Form->ControlPanel);
  button->SetAlign(alRight);
  // Both structures live on the stack, so the slot's handler may use them only during the call and
  // must not keep their addresses.
  TEvent_RowCommandForm data;
  data.NewDataSet = Form->MainDataSet();
  data.Form = Form;
  TComEvent event;
  event.Data = &data;
  // This is decided once, while the card is being attached: a handler registered later does not
  // enable the button of a card already open.
  if (!CallEventSlot("TFHCreateRegistryRecord", event)) button->SetEnabled(false);
}

// The authority of a document chosen by code or typed as text; with
// ImportedCode, the choice offers the authorities of the imported code.
void InstallIssuedBy(tCommonViewEditForm* Form, const char* Loader, const char* CodeField,
                     const char* TextField, const char* ImportedCode) {
  InstallDocumentIssuedByVirtualFields(Form, Loader, &SwitchClass<TFHSwitchFieldsByVirtualFlag>,
                                       nullptr, false,
                                       GetFieldSwitcherByVirtualFlagFieldNames(CodeField, TextField));
  // A null ImportedCode means there is no imported code to filter by; the choice of "ЗКодОргФМС"
  // is installed this way.
  if (ImportedCode != nullptr) new TFHDocumentIssuedByFilter(Form, ImportedCode, CodeField);
}

}  // namespace

void AttachPreRegistrationCard(tCommonViewEditForm* Form) {
  TDataSetRecordController* controller = GetRecordController(Form->MainDataSet());
  new TBirthDateValidator(controller);
  // The same validator serves two documents, each instance bound to its own series, number and
  // type fields.
  new TDocumentNumberAndSerialValidator(controller, "Серия ДПП", "Номер ДПП", "Вид ДПП");
  new TDocumentNumberAndSerialValidator(controller, "Серия ДУЛ", "Номер ДУЛ", "Вид ДУЛ");
  new TFHKaloPredRegFIOValidator(controller);
  new TFHKaloPredRegScanChecker(Form);
  AttachCreateRegistryButton(Form);
  // The table of scans is optional in the frame, so its requery by the record's key is installed
  // only where the component is found.
  if (IsComponentFoundByName(Form, "TableDataSource1_PR_FILE", true)) {
    InstallTableDataSourceRequery(Form, "TableDataSource1_PR_FILE", "КодПредРег");
  }
  new TFHScanDocuments(Form);
  new TFHKaloPredRegManualInput(Form);
  new TFHKaloPredRegInputMode(Form);
  new TFHPredRegAddressFieldsEnable(Form);
  new TFHKaloPredRegDocumentTypeRequest(Form);
  new TFHKaloPredRegDPPTypeRequest(Form);
  InstallIssuedBy(Form, "ControlLoader_DULIssuedBy", "КодОргФМС", "КемВыдан", "ЛПрКодПодр");
  InstallIssuedBy(Form, "ControlLoader_DPPIssuedBy", "ПКодОргФМС", "ПКемВыдан", "ППрКодПодр");
  InstallIssuedBy(Form, "ControlLoader_LegReprDULIssuedBy", "ЗКодОргФМС", "ЗКемВыдан", nullptr);
  InstallIsEnteredVirtualField(Form, "ТипСвязи");
}

namespace {

// The comma expression drops the result of the registration and yields true; the constant exists
// so that its initialisation runs the registration at program start.
const bool kRegistered =
    (RegisterEventSlot("CardHandlers_PREDREG",
                       [](TComEvent& Event) {
                         // The cast is unchecked: whoever calls this slot must pass a
                         // TEvent_RowCommandForm. A form of another class gives null in the next
                         // cast and is left alone.
                         auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
                         if (auto* form = As<tCommonViewEditForm>(data->Form)) {
                           AttachPreRegistrationCard(form);
                         }
                       }),
     true);

}  // namespace
