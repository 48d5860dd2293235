#include "guestdomain/cards/foreign_address_validator.h"

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"

void TForeignAddressIsNotEmptyValidator::DoValidateRecord(TDataSet* DataSet) {
  for (const char* name : {"ДополАдрес", "ИносРегион", "ИнострНП"}) {
    if (!DataSet->FieldByName(name)->IsNull()) return;
  }
  throw EAbortValidation(_SForeignAddressIsEmpty);
}
