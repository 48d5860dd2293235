// Validators of the taxpayer number ("ИНН") and the insurance number
// ("СНИЛС") fields, over the check digits of check_digits.h.
#pragma once

#include "guestdomain/cards/check_digits.h"
#include "uiframework/input/field_validator.h"

// A filled "ИНН" must have the length and check digits of GetNeededINNKind:
// "Поле ИНН должно содержать 12 арабских цифр" (10 for a company) or
// "Неверное значение контрольной суммы ИНН!".
class TINNValidator : public TFieldValidator {
  KALO_CLASS(TINNValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
  // A person's INN; cards of companies decide by the record.
  virtual TINNKind GetNeededINNKind() { return innPerson; }
};

// "СНИЛС" must be a valid insurance number, so an empty one is refused too:
// "Некорректное значение СНИЛС!".
class TGuestcoreSNILSValidator : public TFieldValidator {
  KALO_CLASS(TGuestcoreSNILSValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};
