/*
 * Runs the modal dialog that edits the configuration record, checks its values and keeps one
 * database setting beside them. The slot registered at the end leads to hnd_KaloConfigureDialog,
 * which builds the handler, attaches validators and form handlers to its finished form and then
 * shows it. The handler puts the system settings frame into the layout, loads the setting into an
 * in-memory dataset and writes it back when the form closes with OK. The print letter field
 * governs the territorial body name in two places, the form handler that marks the name required
 * and the validator that tests it.
 */
#include "app/workspace/kalo_config_dialog.h"

#include "app/workspace/kalo_config.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr int32_t kAnswerWaitMax = 30;
// Both bounds are accepted values, in megabytes, and both are formatted into the refusal text, so
// a change here reaches the check and the message together. The prolongation range differs: its 1
// and 3 stand in the check itself and in words in _SProlongDaysOutOfRange, so those two must be
// changed together.
constexpr int32_t kPackageSizeMin = 3;
constexpr int32_t kPackageSizeMax = 25;
constexpr char kFmsClosedField[] = "Дата по";
// The reason under which the letter makes the body's name required.
constexpr char kTerritorialOrganRequired[] = "KALOTERRQ";

// Does not return: the exception ends the validation, so code after a call runs only when the
// value passed that test.
void Refuse(const std::string& Message, TField* Field) { throw EAbortValidation(Message, Field); }

// A record of Table meets the conditions.
bool Exists(TField* Field, const char* Table, const std::string& Limits) {
  // The query goes over the connection of the field's own dataset, so the reference is looked up
  // in the database the record belongs to.
  return CheckByReqStr(ConnectionOfDataSet(Field->DataSet()), Table, Limits);
}

}  // namespace

// ---------------------------------------------------------------- dialog

TKaloPrjConfigHandler::TKaloPrjConfigHandler(TCustomConnection* Connection, tIARecord* Record)
    : TEnterConfigRecord(Connection, kKaloConfigLayout, Record), connection_(Connection) {
  // Build is called in this body and not left to the base constructor, where virtual calls would
  // not reach the overrides below. By now connection_, which prepare_Form reads, is set too.
  Build(kKaloConfigCaption);
}

void TKaloPrjConfigHandler::CreateForm(const std::string& Caption) {
  TEnterConfigRecord::CreateForm(Caption);
  // The pages fill the dialog and follow it when the user (or the window
  // manager) resizes it, instead of keeping the layout's design size.
  As<TControl>(FindComponentByName(Form(), kKaloConfigFrame, true))->SetAlign(alClient);
  auto* page = FindComponentOfClass<TWinControl>(Form(), kSystemSettingsPage);
  TComponent* loaded = LoadComponent(nullptr, kSystemSettingsLayout, {DataSource()});
  // InsertComponent makes the form the owner of the loaded frame; SetParent below is what places
  // it on the page. Both are needed, since owning a component does not show it.
  Form()->InsertComponent(loaded);
  auto* frame = As<TControl>(loaded);
  Contract(frame != nullptr, "Рамка системных настроек не является элементом управления");
  frame->SetParent(page);
  frame->SetAlign(alClient);
}

void TKaloPrjConfigHandler::prepare_Form() {
  TEnterConfigRecord::prepare_Form();
  settings_ = FindComponentOfClass<TDataSet>(Form(), kSettingsMemoryDataSet);
  if (!settings_->Active()) settings_->Open();
  // A field can be assigned only in edit or insert state. The dataset stays in edit after the
  // value is loaded, and hnd_FormClose posts it.
  settings_->Edit();
  settings_->FieldByName(kBase64TransferSetting)
      ->SetAsBoolean(IsBooleanSettingTrue(connection_, kBase64TransferSetting));
  InstallEventHandler(Form(), kEvFormClose,
                      TComEventHandler::Bind<&TKaloPrjConfigHandler::hnd_FormClose>(this));
  NarrowFmsChoice();
}

void TKaloPrjConfigHandler::NarrowFmsChoice() {
  // Bodies closed ("Дата по" set) are not offered; a table without the
  // field offers all.
  Owned<TDataSet> bodies(OpenEmptyTable(connection_, "S_FMS"));
  if (bodies->FindField(kFmsClosedField) == nullptr) return;
  TField* field = FindConfigField(DataSet(), kCfgFmsOrgan);
  if (field == nullptr) return;
  TDBEditFrame* frame = FindEditFrameByFieldName(Form(), field->FieldName(), DataSet());
  // Where the field's frame has another kind of controller, the choice stays as the layout defines
  // it.
  if (auto* controller = As<TDBObjectChoiceController>(frame->Controller())) {
    // The date 0 stands for an empty date, so the request keeps bodies with nothing in "Дата по".
    // This narrows only the list offered; the validator tests the chosen body by another field,
    // "НеВыбВКонф".
    controller->SetRequest(
        CreateRequest(connection_, "S_FMS", GetSelectStrByDate(kFmsClosedField, slEqual, 0)));
  }
}

void TKaloPrjConfigHandler::hnd_FormClose(TComEvent& Event) {
  // The event is passed on first, so the modal result tested next is the one left after the other
  // handlers have run.
  PassEvent(Event);
  if (Form()->ModalResult() != mrOk) return;
  const TDataSetState state = settings_->State();
  if (state == dsEdit || state == dsInsert) {
    // UpdateRecord makes the data controls store pending input in their fields; without it an edit
    // still sitting in a control would be lost. Post is allowed only in edit or insert state,
    // hence the test above; in browse state the stored value is read as it is.
    settings_->UpdateRecord();
    settings_->Post();
  }
  WriteBooleanSettingToDB(connection_, kBase64TransferSetting,
                          settings_->FieldByName(kBase64TransferSetting)->AsBoolean());
}

void hnd_KaloConfigureDialog(void*, TComEvent& Event) {
  Event.Handled = true;
  auto* data = static_cast<TEvent_ConfigureDialog*>(Event.Data);
  Owned<TKaloPrjConfigHandler> handler(new TKaloPrjConfigHandler(data->Connection, FConfigure));
  // The constructor has already built the form and its dataset, so everything can be attached
  // here. It must happen before ShowForm, which is modal: a validator added after it would come
  // when the dialog had closed.
  TDataSetRecordController* controller = GetRecordController(handler->DataSet());
  new TConfigValidator(controller);
  new TFVBrowserHasActiveAddress(
      controller, FindComponentOfClass<TTableBrowser>(handler->Form(), kHostAddressBrowser));
  new TFHRequiredConfigFields(handler->Form(), handler->DataSet());
  new TFHFMSOrganSelection(handler->Form(), handler->DataSet());
  data->Result = handler->ShowForm();
}

// ---------------------------------------------------------------- values

void TConfigValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  if (IsConfigField(Field, kCfgTerritorialOrgan)) {
    // The name is demanded only while the letter field holds 1; with 0, another number or no value
    // an empty name passes. LetterChanged uses the same condition for the required mark, so the
    // two must stay equal.
    TField* letter = FindConfigField(Field->DataSet(), kCfgPrintLetter);
    if (letter != nullptr && !letter->IsNull() && letter->AsInteger() == 1) {
      TRequiredFieldValidator::ValidateField(Field);
    }
    return;
  }
  // An integer of the configuration record reads empty when it is 0, so
  // the ranges take an empty value for 0; a record reference is checked
  // only when one is chosen. Fields of other packages are not this
  // validator's: their values are never read here.
  auto number = [Field] { return Field->IsNull() ? 0 : Field->AsInteger(); };
  if (IsConfigField(Field, kCfgAnswerWait)) {
    const int32_t value = number();
    // An empty value counts as 0 and is refused here. With the limit of 30, the values 1 and 30
    // pass and 31 is refused.
    if (value < 1) Refuse(_SAnswerWaitTooShort, Field);
    if (value > kAnswerWaitMax) Refuse(Format(_SAnswerWaitTooLong, kAnswerWaitMax), Field);
  } else if (IsConfigField(Field, kCfgProlongDays)) {
    const int32_t value = number();
    if (value < 1 || value > 3) Refuse(_SProlongDaysOutOfRange, Field);
  } else if (IsConfigField(Field, kCfgMaxPackage)) {
    const int32_t value = number();
    // With the bounds 3 and 25, both of these pass, while 2, 26 and an empty value, read as 0, are
    // refused.
    if (value < kPackageSizeMin || value > kPackageSizeMax) {
      Refuse(Format(_SPackageSizeOutOfRange, kPackageSizeMin, kPackageSizeMax), Field);
    }
  } else if (Field->IsNull()) {
    // The place of this branch decides who sees empty values: the ranges above do, the record
    // references below do not.
    return;
  } else if (IsConfigField(Field, kCfgHostSide)) {
    const int32_t value = number();
    TCustomConnection* connection = ConnectionOfDataSet(Field->DataSet());
    // The key and the actuality condition are joined in one request, so an empty result means that
    // the person is missing or no longer actual.
    Owned<TDataSet> host(SelectByReqStr(
        connection, "HOSTSIDE", GetSelectStr("КодПрСтор", slEqual, value) + ActualRecordSelect(),
        {"КодПрСтор", "КодДокум"}));
    if (host->IsEmpty()) Refuse(_SHostSideNotActual, Field);
    // Reading the document needs a record; the refusal above has already thrown if there is none.
    if (host->FieldByName("КодДокум")->IsNull()) Refuse(_SHostSideWithoutDocument, Field);
  } else if (IsConfigField(Field, kCfgCompany)) {
    if (!Exists(Field, "COMPANY",
                GetSelectStr("КодОрганиз", slEqual, number()) + ActualRecordSelect())) {
      Refuse(_SCompanyNotActual, Field);
    }
  } else if (IsConfigField(Field, kCfgFmsOrgan)) {
    // No record is found when the body is missing or carries the mark, and either way it is
    // refused. The closing date is not part of this condition.
    if (!Exists(Field, "S_FMS",
                GetSelectStr("КодОргФМС", slEqual, number()) +
                    GetSelectStr("НеВыбВКонф", slEqual, false))) {
      Refuse(_SFmsNotSelectable, Field);
    }
  }
}

TFVBrowserHasActiveAddress::TFVBrowserHasActiveAddress(TDataSetRecordController* Controller,
                                                       TTableBrowser* Browser)
    : TFVTableBrowserRecordsRequired(Controller, Browser, _SHostAddressRequired) {}

bool TFVBrowserHasActiveAddress::IsValidationFailed(std::string& Message) {
  // The answer comes from the browser's connection, not from the rows the browser happens to show.
  const bool failed = HasNoActualHostAddress(Browser()->Connection());
  Message = failed ? _SHostAddressRequired : "";
  return failed;
}

// ---------------------------------------------------------------- form handlers

TFHRequiredConfigFields::TFHRequiredConfigFields(TCustomForm* Form, TDataSet* Config)
    : config_(Config) {
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  TField* letter = FindConfigField(Config, kCfgPrintLetter);
  // The letter field must be in the configuration, because the rule hangs on it. A missing name
  // field is tolerated: LetterChanged then has nothing to mark.
  Contract(letter != nullptr, "В конфигурации нет поля печати сопроводительного письма");
  new TFHDataSetFieldValueChangeNotifier(
      this, Config, letter->FieldName(), kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHRequiredConfigFields::LetterChanged>(this));
}

void TFHRequiredConfigFields::LetterChanged(TField* Field, const Variant&, TChangeType) {
  TField* name = FindConfigField(config_, kCfgTerritorialOrgan);
  if (name == nullptr) return;
  // A value of 1 sets the requirement; 0, 2 or empty lifts it. Setting and lifting pass the same
  // reason, so both calls concern one requirement.
  SetFieldRequiredByAlg(name, !Field->IsNull() && Field->AsInteger() == 1,
                        kTerritorialOrganRequired);
}

TFHFMSOrganSelection::TFHFMSOrganSelection(TCustomForm* Form, TDataSet* Config) {
  TField* field = FindConfigField(Config, kCfgFmsOrgan);
  Contract(field != nullptr, "В конфигурации нет поля подразделения МВД");
  TDBEditFrame* frame = FindEditFrameByFieldName(Form, field->FieldName(), Config);
  choice_ = As<TDBObjectChoice>(frame->GetControl());
  Contract(choice_ != nullptr, "Подразделение МВД выбирается без выбора объекта");
  // Kept because hnd_Validate receives the chosen record's dataset, not the configuration field
  // that the refusal text names.
  caption_ = GetFieldCaption(field);
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(choice_, kEvDBObjectChoiceValidate,
                      TComEventHandler::Bind<&TFHFMSOrganSelection::hnd_Validate>(this));
}

void TFHFMSOrganSelection::hnd_Validate(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_DBObjectChoice_Validate*>(Event.Data);
  if (data->DataSet == nullptr) return;
  // Tests the mark at the moment of choice. DoValidateField tests it again on the stored key,
  // which also covers a value that was in the record before the dialog opened.
  ValidateRecordSelection(data->DataSet->FindField("НеВыбВКонф"), false, caption_);
}

namespace {

// The registrations run while static data is initialised; the comma expression ends in true only
// to give the constant a value. The lambdas adapt the two-argument handlers to the slot's
// signature by passing null first.
const bool kRegistered =
    (RegisterEventSlot(kSlotDefineKaloConfigFields,
                       [](TComEvent& e) { hnd_DefineKaloConfigFields(nullptr, e); }),
     RegisterEventSlot(kSlotSetKaloConfigDefaults,
                       [](TComEvent& e) { hnd_SetKaloConfigDefaults(nullptr, e); }),
     RegisterEventSlot(kSlotKaloConfigureDialog,
                       [](TComEvent& e) { hnd_KaloConfigureDialog(nullptr, e); }),
     true);

}  // namespace
