#include "guestdomain/forms/person_cards.h"

#include "guestdomain/cards/number_validators.h"
#include "guestdomain/cards/person_validators.h"
#include "guestdomain/forms/form_context.h"
#include "guestdomain/forms/person_name_handlers.h"
#include "guestdomain/forms/sex_by_patronymic.h"

void InstallGuestcoreFormHandlers_Person(tCommonViewEditForm* Form) {
  CreateApplicationFormContext(Form, kPersonCardContext);
  InstallSexByPatronymic(Form);
  // The handlers live as long as the card.
  new TFHFIORequiredFields(Form);
  TFHTransliterateFIO::CreateIfNeeded(Form);
  new TFHForceLatinKeyboardLayout(Form, {"ФамилияЛат", "ИмяЛат", "ОтчествЛат"});
}

void PreparePersonRFForm(tCommonViewEditForm* Form) { InstallSexByPatronymic(Form); }

TFHGuestcoreHostSide::TFHGuestcoreHostSide(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  TDataSetRecordController* controller = GetRecordController();
  new TFIOValidator(controller);
  new TBirthDateValidator(controller);
  new TINNValidator(controller);
  InstallSexByPatronymic(Form);
}
