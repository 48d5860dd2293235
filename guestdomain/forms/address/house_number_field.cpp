#include "guestdomain/forms/address/house_number_field.h"

#include <utility>

#include "guestdomain/address/address_utils.h"
#include "platform/classes/fields.h"
#include "uiframework/input/record_control.h"

TVFHHouseNumberHandler::TVFHHouseNumberHandler(std::string VirtualField, std::string LetterField,
                                               std::string NumberField)
    : virtualField_(std::move(VirtualField)),
      letterField_(std::move(LetterField)),
      numberField_(std::move(NumberField)) {}

void TVFHHouseNumberHandler::SetVirtualFields() {
  TDataSet* master = Link()->MasterDataSet();
  TField* number = master->FieldByName(numberField_);
  const std::string digits =
      number->IsNull() || number->AsInteger() == 0 ? std::string() : number->AsString();
  Link()
      ->VirtualFieldsDataSet()
      ->FieldByName(virtualField_)
      ->SetAsString(digits + master->FieldByName(letterField_)->AsString());
}

void TVFHHouseNumberHandler::SetFromVirtualFields() {
  TDataSet* master = Link()->MasterDataSet();
  int64_t number = 0;
  std::string letter;
  SplitHouseNumberAndLetter(Link()->VirtualFieldsDataSet()->FieldByName(virtualField_)->AsString(),
                            number, letter);
  TField* numberField = master->FieldByName(numberField_);
  if (number == 0) {
    numberField->Clear();
  } else {
    numberField->SetAsLargeInt(number);
  }
  master->FieldByName(letterField_)->SetAsString(letter);
}

void TVFHHouseNumberHandler::CheckVirtualFieldsEnabled() {
  TDataSet* master = Link()->MasterDataSet();
  const bool enabled = IsFieldEnabled(master->FieldByName(numberField_)) &&
                       IsFieldEnabled(master->FieldByName(letterField_));
  Link()->get_VirtualFieldsRecordController()->SetFieldEnabled(
      Link()->VirtualFieldsDataSet()->FieldByName(virtualField_), enabled);
}
