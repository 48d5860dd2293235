#include "guestdomain/cards/number_validators.h"

#include "platform/classes/fields.h"
#include "platform/rtl/format.h"

void TINNValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  if (Field->FieldName() == "ИНН" && !Field->IsNull()) {
    const TINNKind kind = GetNeededINNKind();
    switch (CheckINN(Field->AsString(), kind)) {
      case kCheckWrongLength:
      case kCheckBadCharacter:
        throw EAbortValidation(
            Format("Поле ИНН должно содержать %d арабских цифр", kind == innPerson ? 12 : 10));
      case kCheckWrongDigits:
        throw EAbortValidation("Неверное значение контрольной суммы ИНН!");
      default:
        break;
    }
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

void TGuestcoreSNILSValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  if (Field->FieldName() == "СНИЛС" && CheckSNILS(Field->AsString()) != kCheckValid) {
    throw EAbortValidation("Некорректное значение СНИЛС!");
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}
