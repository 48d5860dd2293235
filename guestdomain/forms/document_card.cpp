#include "guestdomain/forms/document_card.h"

#include "core/bus/bus.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/cards/document_date_validator.h"
#include "guestdomain/cards/document_validators.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/forms/choice_origin.h"
#include "guestdomain/forms/document_card_handlers.h"
#include "guestdomain/forms/form_context.h"
#include "guestdomain/forms/issued_by_switch.h"
#include "platform/classes/fields.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/request_list.h"

namespace {

constexpr char kTypeTable[] = "S_DOCUM";

bool ApplicationHas(const char* Context) { return IsContextExists(Application(), Context); }

// The table and field of the object choice that opened the list this card
// scrolls through; false when no choice opened it.
bool TryGetChoiceOrigin(TDataSet* DataSet, std::string& Table, std::string& Field) {
  TDataSet* scrolling = nullptr;
  if (!TryGetScrollingDataSet(DataSet, scrolling)) return false;
  TDBObjectChoice* choice = OpeningChoice(scrolling);
  Table = OpeningChoiceTable(scrolling);
  if (choice == nullptr || Table.empty()) return false;
  Field = choice->FieldName();
  return true;
}

}  // namespace

std::vector<uint16_t> GetDocumentTypeGroupsByOrigin(const std::string& Table,
                                                    const std::string& Field) {
  const auto table = [&](const char* Name) { return AnsiSameText(Table, Name); };
  if (table("REGISTRY") && Field == "ДокумИГ") {
    if (ApplicationHas(kForeignIdentityDocumentContext)) return {2};
    if (ApplicationHas(kStatelessIdentityDocumentContext)) return {5};
    return {};
  }
  if ((table("REGISTRY") && Field == "ДокПрСтор") || (table("HOSTSIDE") && Field == "КодДокум"))
    return {1, 2};
  if ((table("REGISTRY") || table("HOSTSIDE")) && Field == "ДокПодтПол") return {60};
  if (table("REG_RF") && Field == "ДокумРФ") return {35};
  return {};
}

// ---------------------------------------------------------------- expiry

TFHDocumentExpirationDate::TFHDocumentExpirationDate(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using E = TFHDocumentExpirationDate;
  SetFieldEnabled(this, kNoExpiryReason, GetDataSet()->FieldByName(kExpiryDateField),
                  !HasNoExpiry());
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), kDocumentTypeFieldName,
                                         kAllChangeTypes,
                                         TValueChangedEvent::Bind<&E::TypeChanged>(this));
  InstallEventHandler(GetDataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&E::hnd_BeforePost>(this));
}

bool TFHDocumentExpirationDate::HasNoExpiry() {
  TField* type = GetDataSet()->FieldByName(kDocumentTypeFieldName);
  return !type->IsNull() &&
         IsDocumentTypeInGroup(GetConnection(), uint8_t(type->AsInteger()), kNoExpiryDocumentGroup);
}

void TFHDocumentExpirationDate::TypeChanged(TField*, const Variant&, TChangeType ChangeType) {
  const bool noExpiry = HasNoExpiry();
  TField* expiry = GetDataSet()->FieldByName(kExpiryDateField);
  SetFieldEnabled(this, kNoExpiryReason, expiry, !noExpiry);
  if (noExpiry && ChangeType == ct_ValueChange && !expiry->IsNull()) expiry->Clear();
}

void TFHDocumentExpirationDate::hnd_BeforePost(TComEvent& event) {
  TField* expiry = GetDataSet()->FieldByName(kExpiryDateField);
  if (!expiry->IsNull() && HasNoExpiry()) expiry->Clear();
  PassEvent(event);
}

// ---------------------------------------------------------------- document card

TFHDocument::TFHDocument(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
  CreateApplicationFormContext(Form, kDocumentCardContext);
  new TDocumentDateValidator(GetRecordController());
  new TDocumentNumberAndSerialValidator(GetRecordController(), "Серия", "НомерДокум",
                                        kDocumentTypeFieldName);
  new TFHDocumentSerialRequired(Form);
  InstallDocumentIssuedByVirtualFields(
      Form, "ControlLoader_DocumentIssuedBy", &SwitchClass<TFHSwitchFieldsByVirtualFlag_IssuedBy>,
      &ValidatorClass<TFVDocumentIssuedBy>, true,
      GetFieldSwitcherByVirtualFlagFieldNames(kIssuedByCodeField, kIssuedByTextField));
  new TFHDocumentExpirationDate(Form);
  LimitDocumentTypes();
}

void TFHDocument::LimitDocumentTypes() {
  std::string table, field;
  if (!TryGetChoiceOrigin(GetDataSet(), table, field)) return;
  const std::vector<uint16_t> groups = GetDocumentTypeGroupsByOrigin(table, field);
  if (groups.empty()) return;
  TWinControl* control = nullptr;
  auto* frame = FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_DocType");
  auto* choice = frame->TryGetControl(control) ? As<TDBObjectChoice>(control) : nullptr;
  if (choice == nullptr) return;
  std::string limits;
  for (uint16_t group : groups)
    limits += GetDocumentTypeInGroupSelectStr(kTypeTable, kDocumentTypeFieldName, group);
  if (groups.size() > 1) limits = GetListSelects(opOr, false, limits);
  choice->RequestList()->SetRequestByName(kDocumentTypeGroupsRequest,
                                          CreateRequest(GetConnection(), kTypeTable, limits));
}
