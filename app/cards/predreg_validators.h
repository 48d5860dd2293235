// The names of a pre-registration: typed by hand they follow the guest
// domain's alphabet rules; imported ones are taken as they came, but a
// surname wants a given name (and the other way round) in at least one
// alphabet.
#pragma once

#include "guestdomain/cards/person_validators.h"

// The input mode "КодРежВвод" of a pre-registration typed by hand; an
// import gives any other value.
inline constexpr int32_t kManualInputMode = 1;
inline constexpr int32_t kImportInputMode = 2;

inline constexpr char _SPreRegistrationNamesRequired[] =
    "Поля \"Фамилия\" и \"Имя\" обязательны для заполнения!";

// Whether the pre-registration in DataSet was typed by hand.
bool IsManualPreRegistration(TDataSet* DataSet);

// Field checks run only in the manual mode. Before a post in the import
// mode: a filled member of (Фамилия, Имя) or (ФамилияЛат, ИмяЛат) makes the
// other required (_SRequiredFieldEmpty with it); all four empty raise
// _SPreRegistrationNamesRequired with "Фамилия".
class TFHKaloPredRegFIOValidator : public TFIOValidator {
  KALO_CLASS(TFHKaloPredRegFIOValidator, TFIOValidator)
 public:
  using TFIOValidator::TFIOValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
  void DoValidateRecord(TDataSet* DataSet) override;
};
