#include "app/cards/kalo_registry.h"

#include "app/cards/confirm_close.h"
#include "app/cards/host_side_document_filter.h"
#include "app/cards/idle_message.h"
#include "app/cards/not_fias_address_validator.h"
#include "app/cards/preset_reg_number.h"
#include "app/cards/registry_correction.h"
#include "app/cards/registry_date_validator.h"
#include "app/cards/registry_departure.h"
#include "app/cards/registry_document_choice.h"
#include "app/cards/registry_edit_warning.h"
#include "app/cards/registry_field_rules.h"
#include "app/cards/registry_number_validators.h"
#include "app/cards/registry_presets.h"
#include "app/cards/registry_printing.h"
#include "app/cards/registry_prolong.h"
#include "app/cards/registry_residence_document.h"
#include "app/records/lock_checkers.h"
#include "app/records/record_locks.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/cards/document_validators.h"
#include "guestdomain/cards/person_document_dates.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/forms/document_card_handlers.h"
#include "guestdomain/forms/form_context.h"
#include "guestdomain/forms/requery_on_field_change.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/forms/cards/dependent_fields_enable.h"
#include "uiframework/forms/edit_upper_case.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kRoomAlg[] = "8ONSK63Z5";
constexpr char kRepresentativeAlg[] = "77PLAV85D";
constexpr char kIdentityDocumentReason[] = "AOW6UIU4U";
constexpr int32_t kRepresentedLink = 2;

// The identity document's fields that a document of group 12 also gives
// the residence document.
constexpr const char* kConfirmingIdentityFields[] = {
    "КодВидДок", "Серия", "НомерДокум", "ДатаВыдачи", "СрокДейств", "КодОргФМС", "КемВыдан"};

void EnsureEditing(TDataSet* DataSet) {
  if (DataSet->State() != dsEdit && DataSet->State() != dsInsert) DataSet->Edit();
}

}  // namespace

TFHKaloRegistry::TFHKaloRegistry(tCommonViewEditForm* Form, TRowCommand Command)
    : TCommonViewEditFormHandler(Form), command_(Command) {
  using S = TFHKaloRegistry;
  TDataSet* data = GetDataSet();
  SetFieldRequiredByAlg(data->FieldByName("Комната"), true, kRoomAlg);
  CreateApplicationFormContext(Form, kRegistryCardContext);
  // The series of a migration card is typed in capitals.
  auto* series = As<TDBEditFrame>(FindComponentByName(Form, "DBEditFrame_MCSerial", true));
  Contract(series != nullptr, "The migration card's series is an edit frame");
  if (series->Controller() != nullptr) {
    if (auto* edit = As<TEdit>(series->Controller()->Control())) new TEditUpperCaseHandler(edit);
  }
  new TFHRegistryIdentityDocumentChoice(Form);
  new TFHHostSideDocumentFilter(Form, "ДокПрСтор");
  for (auto [source, field] : {std::pair{"TableDataSource_COMPANY", "КодОрганиз"},
                               {"TableDataSource_DOC_HOSTSIDE", "ДокПрСтор"},
                               {"TableDataSource_DOC_IG", "ДокумИГ"},
                               {"TableDataSource_HOSTSIDE", "КодПрСтор"},
                               {"TableDataSource_PERSON", "КодЛица"}}) {
    InstallTableDataSourceRequery(Form, source, field);
  }
  new TFHMigrationCardCrossingPoint(Form);
  new TFHDataSetFieldValueChangeNotifier(this, data, "СвязьИГ", kAllChangeTypes,
                                         TValueChangedEvent::Bind<&S::LinkChanged>(this));
  // The identity document waits for the person and the link; the host
  // side's document for the host side.
  for (const char* leading : {"КодЛица", "СвязьИГ"}) {
    new TFHDependentFieldsEnable(Form, kIdentityDocumentReason, leading, {"ДокумИГ"},
                                 TDependentFieldsRule::Bind<&S::ArePersonAndLinkGiven>(this));
  }
  new TFHDependentFieldsEnable(Form, "", "КодПрСтор", {"ДокПрСтор"});
  new TFHDocumentSerialRequired(Form);

  TDataSetRecordController* controller = GetRecordController();
  new TKaloRegistryDateValidator(controller);
  new TFVKaloRegistryNumber(controller);
  new TFVRegistryVisaIdentifier(controller);
  new TDocumentNumberAndSerialValidator(controller, "Серия", "НомерДокум", "КодВидДок");
  new TFVKaloMigrationCardSerial(controller);

  new TFHDataSetFieldValueChangeNotifier(
      this, data, "ДокумИГ", ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&S::IdentityDocumentChanged>(this));
  new TFHPrintUVEDOML(Form);
  (new TFHExecuteUnregNotification(
       Form, "Notif_unreg_ig.xls", "Notif_unreg_ig_Record.RWF",
       As<TControl>(FindComponentByName(Form, "Button_PrintUnregNotification", true))))
      ->UpdateButton();
  new TFHButtonUnregister(Form);
  AttachSlot(kRegistryFileSectionSlot);
  new TFHConfirmingDocumentTypeRequest(Form);
  new TFHConfirmingDocumentFields(Form);
  new TFHDocumentScansControl(Form);
  new TFHRegistryHostSideDocuments(Form);
  AttachSlot(kRegistryScanSectionSlot);
  new TFVRegistryNotFIASAddressContent(controller, Form, "адресе прежнего места пребывания в РФ",
                                       "АдрПрежРег");
  new TFVRegistryNotFIASAddressContent(controller, Form, "адресе регистрации", "АдрРегистр");
  new TFVPersonDocumentDates(controller, "СвязьИГ", "PERSON", "КодЛица", "КодЛица", "ДокумИГ");
  new TFVBasePersonDocumentDates(controller, "HOSTSIDE", "КодПрСтор", "КодПрСтор", "ДокПрСтор");
  new TFHConfirmingDocumentChoiceValidator(Form);
  (new TFHProlong(Form, As<TControl>(FindComponentByName(Form, "Button_Prolong", true))))
      ->UpdateButton();
  new TFHButtonLockedRegistryEdit(Form);
  AttachSlot(kRegistryExportHistorySlot);
  new TFHConfirmClose(Form);

  InstallEventHandler(data, kEvNewRecord, TComEventHandler::Bind<&S::hnd_NewRecord>(this));
  if (command_ == ROW_DOUBLE || command_ == ROW_INSERT) {
    EnsureEditing(data);
    if (command_ == ROW_DOUBLE) PresetDuplicatedRegistration(data);
    PresetRegistrationAddress(data);
    if (command_ == ROW_DOUBLE) new TIdleMessage(Form, _SRegistrationDatePreset);
    // A copy is registered today; a new record keeps a number its opener gave.
    TFHPresetRegNumberOnAdd::GetOrCreate(Form)->ProcessPreset(command_ == ROW_DOUBLE ? 1 : 0);
  }
  new TFHMigrationCardNumberRequired(Form);
  new TFHRegistryEditWarning(Form);
}

void TFHKaloRegistry::AttachSlot(const char* Name) {
  TEvent_RowCommandForm data;
  data.NewDataSet = GetDataSet();
  data.Form = Form;
  data.Command = command_;
  TComEvent event;
  event.Data = &data;
  CallEventSlot(Name, event);
}

bool TFHKaloRegistry::ArePersonAndLinkGiven(TField*) {
  TDataSet* data = GetDataSet();
  return !data->FieldByName("КодЛица")->IsNull() && !data->FieldByName("СвязьИГ")->IsNull();
}

void TFHKaloRegistry::LinkChanged(TField* Field, const Variant&, TChangeType) {
  // A correction does not ask for a representative the registration lacks.
  const bool represented = !Field->IsNull() && Field->AsInteger() == kRepresentedLink &&
                           GetDataSet()->get_Attr(kExportLockLiftedAttr).IsNull();
  SetFieldRequiredByAlg(GetDataSet()->FieldByName("КодЗакПред"), represented, kRepresentativeAlg);
}

void TFHKaloRegistry::IdentityDocumentChanged(TField* Field, const Variant&, TChangeType) {
  if (Field->IsNull()) return;
  TMeridDB_Record* found = nullptr;
  std::vector<std::string> fields(std::begin(kConfirmingIdentityFields),
                                  std::end(kConfirmingIdentityFields));
  if (!GetRecByKey(GetConnection(), "DOCUMENT", "КодДокум", Field->AsVariant(), fields, found)) {
    return;
  }
  const Owned<TMeridDB_Record> document(found);
  TField* type = document->FieldByName("КодВидДок");
  if (type->IsNull() ||
      !IsDocumentTypeInGroup(GetConnection(), static_cast<uint8_t>(type->AsInteger()),
                             kIdentityConfirmsStayGroup)) {
    return;
  }
  TDataSet* data = GetDataSet();
  EnsureEditing(data);
  for (const char* name : kConfirmingIdentityFields) {
    data->FieldByName(name)->SetAsVariant(document->FieldByName(name)->AsVariant());
  }
}

void TFHKaloRegistry::hnd_NewRecord(TComEvent& Event) {
  PassEvent(Event);
  PresetRegistrationAddress(GetDataSet());
}

namespace {

const bool kRegistered = (RegisterEventSlot("TFHKaloRegistry",
                                            [](TComEvent& Event) {
                                              auto* data =
                                                  static_cast<TEvent_RowCommandForm*>(Event.Data);
                                              auto* form = As<tCommonViewEditForm>(data->Form);
                                              if (form != nullptr) {
                                                new TFHKaloRegistry(form, data->Command);
                                              }
                                            }),
                          true);

}  // namespace
