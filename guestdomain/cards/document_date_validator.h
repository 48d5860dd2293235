// The dates of an identity document: issued not after today, valid not
// before today, and issued before it expires.
#pragma once

#include "uiframework/input/field_validator.h"

inline constexpr char kIssueDateField[] = "ДатаВыдачи";
inline constexpr char kExpiryDateField[] = "СрокДейств";

// Checks "ДатаВыдачи" and "СрокДейств" of a "DOCUMENT" record: each against
// today, then the issue date strictly earlier than the expiry date (a pair
// with an empty date passes). Other fields are left to the base.
class TDocumentDateValidator : public TFieldValidator {
  KALO_CLASS(TDocumentDateValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};
