// Validators of a person's names and birth date, shared by the cards of
// foreign guests, citizens of Russia and persons of the host side.
#pragma once

#include "uiframework/input/field_validator.h"

// "Фамилия", "Имя", "Отчество" (any letter case) hold Russian names,
// "ФамилияЛат", "ИмяЛат", "ОтчествЛат" Latin ones: besides the letters of
// their alphabet only a blank, digits and \ / - ' are allowed, and the
// trimmed text must begin with a letter. An empty name passes.
class TFIOValidator : public TFieldValidator {
  KALO_CLASS(TFIOValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// "ДатаРожден" may not lie after today: "Дата рождения не должна быть
// больше текущей даты.".
class TBirthDateValidator : public TFieldValidator {
  KALO_CLASS(TBirthDateValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};
