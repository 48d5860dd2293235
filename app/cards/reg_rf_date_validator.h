// The date relations of a Russian citizen's registration: the registration
// is not later than today nor than the departure, and the departure not
// earlier than the registration. The program attaches the validator to
// every record controller of "REG_RF".
#pragma once

#include <vector>

#include "app/cards/registry_date_validator.h"

// The rules in checking order.
const std::vector<TRegistryDateRule>& RegistryRFDateRules();

class TRegistryRFDateValidator : public TFieldValidator {
  KALO_CLASS(TRegistryRFDateValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};
