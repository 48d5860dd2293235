#include "guestdomain/cards/person_card_validators.h"

#include "guestdomain/cards/person_validators.h"
#include "platform/classes/dataset.h"

void TFVFIORequiredFields::DoValidateRecord(TDataSet* DataSet) {
  TFieldValidator::DoValidateRecord(DataSet);
  TField* surname = DataSet->FieldByName("Фамилия");
  if (surname->IsNull() && DataSet->FieldByName("Имя")->IsNull())
    throw EAbortValidation(_SSurnameAndNameEmpty, surname);
}

void CreateGuestcoreFieldValidators_Person(TDataSetRecordController* Controller) {
  // Each validator hangs on the controller and goes with it.
  new TFIOValidator(Controller);
  new TFVFIORequiredFields(Controller);
  new TBirthDateValidator(Controller);
}
