#include "guestdomain/forms/address/address_card.h"

#include "descriptions/components/component_utils.h"
#include "guestdomain/address/house_number_validator.h"
#include "guestdomain/forms/address/address_kind.h"
#include "guestdomain/forms/address/address_setters.h"
#include "guestdomain/forms/address/fias_choices.h"
#include "guestdomain/forms/address/free_text_region.h"
#include "guestdomain/forms/address/house_number_field.h"
#include "guestdomain/forms/address/modifiers.h"
#include "guestdomain/forms/address/street_requirement.h"
#include "guestdomain/forms/form_context.h"
#include "guestdomain/triggers/guestcore_triggers.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/datasets/virtual_fields.h"
#include "uiframework/input/record_control.h"

namespace {

template <class T>
T* Named(TComponent* Form, const char* Name) {
  auto* found = As<T>(FindComponentByName(Form, Name, true));
  if (found == nullptr) throw EInvalidCast();
  return found;
}

}  // namespace

TFHAddress::TFHAddress(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
  CreateApplicationFormContext(Form, kAddressCardContext);
  ShowFreeTextPart();
  new TFHDistrictByStreetSetter(Form);
  new TFHAddressRegionByTownSetter(Form);

  auto* modifiers = new TFHHouseNumberModifiers(Form, "ДопАтрибут", GetDataSource());
  new TModifiersFieldValidator(modifiers->GetModifiersRecordController());
  auto* modifiersLink = Named<TVirtualFieldsLink>(Form, "VFLink_Modifiers");
  modifiersLink->set_VirtualFieldsDataSource(Named<TDataSource>(Form, kModifiersDataSourceName));
  modifiersLink->set_Handler(new TVFHHouseNumberModifiers);

  new TFHAddressKind(Form);
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "ТипАдреса", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHAddress::OnAddressTypeChange>(this));
  new TFHJointValidateAddress(Form);

  Named<TVirtualFieldsLink>(Form, "VFLink_HouseNumber")
      ->set_Handler(new TVFHHouseNumberHandler("НомерДома", "ЛитераДома", "НомерДома"));
  InstallFreeTextRegionSwitch(Form);
  new TCompositeHouseNumberFieldValidator(
      ::GetRecordController(Named<TDataSource>(Form, "DataSource_HouseNumber")->DataSet()),
      "НомерДома");

  new TFHFiasAddressHandler(Form);
  new TFVStreetRequirement(GetRecordController());
}

void TFHAddress::ShowFreeTextPart() {
  auto* freeText = Named<TTableDataSource>(Form, kFreeTextSourceName);
  freeText->SetConnection(GetConnection());
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "КодАдреса", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHAddress::ShowFreeTextPartOfRecord>(this));
}

void TFHAddress::ShowFreeTextPartOfRecord(TField* Field, const Variant&, TChangeType) {
  TDataSet* part = Named<TTableDataSource>(Form, kFreeTextSourceName)->DataSet();
  if (part == nullptr) return;
  const int32_t key = Field->IsNull() ? -1 : Field->AsInteger();
  AddReqStr(part, "ADS5LRZPD_Address", GetSelectStr("КодАдреса", slEqual, key));
  if (part->Active()) {
    RequeryDataSet(part);
  } else {
    part->Open();
  }
}

void TFHAddress::OnAddressTypeChange(TField* Field, const Variant&, TChangeType) {
  SetFieldRequiredByAlg(GetDataSet()->FieldByName("НаселПункт"),
                        Field->AsInteger() == kFiasAddressType, kTownRequiredReason);
}
