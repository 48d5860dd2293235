// The date relations of a foreign guest's registration: the stay, the
// document that confirms the right of stay, the registration, entry and
// departure dates against each other and against today. The checks of one
// field run in a fixed order and the first failure is reported; a check is
// skipped while one of its dates is empty.
#pragma once

#include <string_view>
#include <vector>

#include "guestdomain/cards/date_checks.h"
#include "uiframework/input/field_validator.h"

inline constexpr char _SStayExceedsValidity[] =
    "Срок пребывания не должен превышать срок действия документа, подтверждающего право на "
    "пребывание (проживание) в РФ.";
// Documents of this group may be issued after the registration date.
inline constexpr int32_t kIssuedAfterRegistrationGroup = 25;

// One check of a field: against another date field, against today, or the
// stay within the document's validity (exact values, its own message).
struct TRegistryDateRule {
  enum TKind : uint8_t { Pair, Today, StayWithinValidity };
  std::string_view Field;
  TKind Kind;
  std::string_view Other;  // Pair only
  TCheckDateTimeMode Mode;
  std::string_view Title1, Title2;
  bool UnlessIssuedAfterRegistration;  // skipped for documents of group 25
};
// The rules in checking order.
const std::vector<TRegistryDateRule>& RegistryDateRules();
// Runs the rules of Field's name in their order on a non-empty Field; the
// first failure raises the validation abort.
void CheckRegistryDateRules(const std::vector<TRegistryDateRule>& Rules, TField* Field);

class TKaloRegistryDateValidator : public TFieldValidator {
  KALO_CLASS(TKaloRegistryDateValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};
