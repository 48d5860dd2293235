#include "app/cards/registry_date_validator.h"

#include "guestdomain/common/guest_lookups.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/key_lookups.h"

namespace {

constexpr char kStay[] = "дат%s окончания срока пребывания в РФ";
constexpr char kRegistration[] = "дат%s регистрации";
constexpr char kPlanned[] = "дат%s планируемого убытия";
constexpr char kIssue[] =
    "дат%s выдачи документа, подтверждающего право на пребывание (проживание) в РФ,";
constexpr char kValidity[] =
    "дат%s окончания срока действия документа, подтверждающего право на пребывание "
    "(проживание) в РФ,";
constexpr char kToday[] = "текущей дат%s";

using R = TRegistryDateRule;

bool IssuedAfterRegistrationAllowed(TDataSet* DataSet) {
  TField* type = DataSet->FieldByName("КодВидДок");
  return !type->IsNull() && IsDocumentTypeInGroup(ConnectionOfDataSet(DataSet),
                                                  static_cast<uint8_t>(type->AsInteger()),
                                                  kIssuedAfterRegistrationGroup);
}

void Check(const TRegistryDateRule& Rule, TField* Field) {
  TDataSet* data = Field->DataSet();
  switch (Rule.Kind) {
    case R::Today:
      CheckDateField(Field, Rule.Mode, std::string(Rule.Title1), true);
      return;
    case R::StayWithinValidity: {
      TField* stay = data->FieldByName("СрокПребыв");
      TField* validity = data->FieldByName("СрокДейств");
      if (!stay->IsNull() && !validity->IsNull() && stay->AsDateTime() > validity->AsDateTime()) {
        throw EAbortValidation(_SStayExceedsValidity, Field);
      }
      return;
    }
    case R::Pair:
      if (Rule.UnlessIssuedAfterRegistration && IssuedAfterRegistrationAllowed(data)) return;
      CheckDateFieldPair(Field, data->FieldByName(std::string(Rule.Other)), Rule.Mode,
                         std::string(Rule.Title1), std::string(Rule.Title2), true);
      return;
  }
}

}  // namespace

const std::vector<TRegistryDateRule>& RegistryDateRules() {
  static const std::vector<TRegistryDateRule> rules = {
      {"СрокПребыв", R::StayWithinValidity, "", cdtmLessEqual, "", "", false},
      {"СрокПребыв", R::Pair, "ДатаРегист", cdtmGreaterEqual, kStay, kRegistration, false},
      {"СрокПребыв", R::Pair, "ДатаУбытПл", cdtmGreaterEqual, kStay, kPlanned, false},
      {"ДатаВыдачи", R::Today, "", cdtmLessEqual, kIssue, kToday, false},
      {"ДатаВыдачи", R::Pair, "СрокДейств", cdtmLessEqual, kIssue, kValidity, false},
      {"ДатаВыдачи", R::Pair, "ДатаРегист", cdtmLessEqual, kIssue, kRegistration, true},
      {"СрокДейств", R::StayWithinValidity, "", cdtmLessEqual, "", "", false},
      {"СрокДейств", R::Pair, "ДатаВыдачи", cdtmGreaterEqual, kValidity, kIssue, false},
      {"СрокДейств", R::Pair, "ДатаРегист", cdtmGreaterEqual, kValidity, kRegistration, false},
      {"ДатаРегист", R::Pair, "ДатаУбытия", cdtmLessEqual, kRegistration, "дат%s убытия", false},
      {"ДатаРегист", R::Pair, "ДатаВыдачи", cdtmGreaterEqual, kRegistration, kIssue, true},
      {"ДатаРегист", R::Pair, "СрокПребыв", cdtmLessEqual, kRegistration, kStay, false},
      {"ДатаРегист", R::Pair, "СрокДейств", cdtmLessEqual, kRegistration, kValidity, false},
      {"ДатаРегист", R::Pair, "ДатаУбытПл", cdtmLessEqual, kRegistration, kPlanned, false},
      {"ДатаВъезда", R::Today, "", cdtmLessEqual, "дат%s въезда в РФ", kToday, false},
      {"ДатаУбытПл", R::Pair, "ДатаРегист", cdtmGreaterEqual, kPlanned, kRegistration, false},
      {"ДатаУбытПл", R::Pair, "СрокПребыв", cdtmLessEqual, kPlanned, kStay, false},
  };
  return rules;
}

void CheckRegistryDateRules(const std::vector<TRegistryDateRule>& Rules, TField* Field) {
  if (Field->IsNull()) return;
  for (const TRegistryDateRule& rule : Rules) {
    if (rule.Field == Field->FieldName()) Check(rule, Field);
  }
}

void TKaloRegistryDateValidator::DoValidateField(TField* Field, bool Interactive,
                                                 bool WholeRecord) {
  CheckRegistryDateRules(RegistryDateRules(), Field);
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}
