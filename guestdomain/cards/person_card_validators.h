// The record checks of a foreign guest ("PERSON"): the names and the birth
// date as on every person card, and a surname or a given name at least.
#pragma once

#include "uiframework/input/field_validator.h"

inline constexpr char _SSurnameAndNameEmpty[] =
    "Фамилия и Имя не могут быть одновременно пустыми. Проверьте правильность заполнения "
    "полей!";

// A record with neither "Фамилия" nor "Имя" is refused (the surname gets
// the focus).
class TFVFIORequiredFields : public TFieldValidator {
  KALO_CLASS(TFVFIORequiredFields, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateRecord(TDataSet* DataSet) override;
};

// The validators of a foreign guest's record: names, surname or given name,
// birth date.
void CreateGuestcoreFieldValidators_Person(TDataSetRecordController* Controller);
