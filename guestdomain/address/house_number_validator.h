// The check of a house number typed as one text (number and letter, such
// as "12а"), and the messages of its refusals.
#pragma once

#include <string>

#include "uiframework/input/field_validator.h"

inline constexpr char SHouseNumberTooLarge[] = "Указано слишком большое значение номера дома.";
inline constexpr char SHouseNumberMustStartWithDigit[] = "Номер дома должен начинаться с цифры.";

// The text without blanks and without the zeros before its first other
// character ("0012 а" gives "12а", "000" gives "").
std::string NormalizeHouseNumber(const std::string& Text);

// Checks its own field only: the text is normalised (and written back while
// the dataset is edited or inserted); a non-empty text must split into a
// number of 1..65000 and a letter, else EAbortValidation
// SHouseNumberTooLarge (it starts with a digit) or
// SHouseNumberMustStartWithDigit.
class TCompositeHouseNumberFieldValidator : public TFieldValidator {
  KALO_CLASS(TCompositeHouseNumberFieldValidator, TFieldValidator)
 public:
  TCompositeHouseNumberFieldValidator(TDataSetRecordController* Controller, std::string FieldName);

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  std::string fieldName_;
};
