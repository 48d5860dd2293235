#include "app/cards/reg_rf_date_validator.h"

#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kRegistration[] = "дат%s регистрации";
constexpr char kDeparture[] = "дат%s выбытия";

using R = TRegistryDateRule;

void AttachToController(TComEvent& Event) {
  new TRegistryRFDateValidator(static_cast<TEvent_RecordController*>(Event.Data)->Controller);
}

const bool kRegistered = (RegisterEventSlot("TRegistryRFDateValidator", &AttachToController), true);

}  // namespace

const std::vector<TRegistryDateRule>& RegistryRFDateRules() {
  static const std::vector<TRegistryDateRule> rules = {
      {"ДатаРегист", R::Today, "", cdtmLessEqual, kRegistration, "текущей дат%s", false},
      {"ДатаРегист", R::Pair, "ДатаВыбыт", cdtmLessEqual, kRegistration, kDeparture, false},
      {"ДатаВыбыт", R::Pair, "ДатаРегист", cdtmGreaterEqual, kDeparture, kRegistration, false},
  };
  return rules;
}

void TRegistryRFDateValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  CheckRegistryDateRules(RegistryRFDateRules(), Field);
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}
