// A foreign address ("FRG_ADDR") says at least where: its region, its
// place or the free-text rest of the address.
#pragma once

#include "uiframework/input/field_validator.h"

inline constexpr char _SForeignAddressIsEmpty[] =
    "Необходимо заполнить хотя бы одно из полей: \"Регион\", \"Населённый пункт\", "
    "\"Дополнение адреса\"";

// Checks the record as a whole, in place of the field-by-field check of
// the base: raises _SForeignAddressIsEmpty when "ДополАдрес", "ИносРегион"
// and "ИнострНП" are all null.
class TForeignAddressIsNotEmptyValidator : public TFieldValidator {
  KALO_CLASS(TForeignAddressIsNotEmptyValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateRecord(TDataSet* DataSet) override;
};
