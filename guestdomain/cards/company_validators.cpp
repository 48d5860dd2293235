#include "guestdomain/cards/company_validators.h"

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kKindField[] = "ВидОрганиз";
constexpr char kINNField[] = "ИНН";
constexpr char kOGRNField[] = "ОГРН";
constexpr char kRegReasonCodeField[] = "КодПричПос";
constexpr char kJurAddressField[] = "ЮрАдрес";
constexpr char kForeignAddressField[] = "КодИнАдрес";

bool HasNumberRules(int32_t Kind) {
  return Kind == kIndividualEntrepreneur || Kind == kLegalEntity;
}

}  // namespace

int32_t GetCompanyKind(TDataSet* DataSet) {
  TField* kind = DataSet->FieldByName(kKindField);
  return kind->IsNull() ? 0 : kind->AsInteger();
}

TCompanyINNValidator::TCompanyINNValidator(TDataSetRecordController* Controller)
    : TINNValidator(Controller), dataSet_(Controller->DataSet()) {}

void TCompanyINNValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  if (Field->FieldName() == kINNField && !HasNumberRules(GetCompanyKind(dataSet_))) {
    TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
    return;
  }
  TINNValidator::DoValidateField(Field, Interactive, WholeRecord);
}

TINNKind TCompanyINNValidator::GetNeededINNKind() {
  return GetCompanyKind(dataSet_) == kLegalEntity ? innCompany : innPerson;
}

void TCompanyOGRNValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  if (Field->FieldName() != kOGRNField || Field->IsNull()) return;
  const std::string text = Field->AsString();
  if (text.empty()) return;
  const int32_t kind = GetCompanyKind(Field->DataSet());
  if (!HasNumberRules(kind)) return;
  const size_t digits = kind == kIndividualEntrepreneur ? 15 : 13;
  if (text.size() != digits || !StringContainsOnlyDigits(text))
    throw EAbortValidation(Format(_SCompanyOGRNLength, int(digits)), Field);
}

void TCompanyRegReasonCodeValidator::DoValidateField(TField* Field, bool Interactive,
                                                     bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  if (Field->FieldName() != kRegReasonCodeField) return;
  if (GetCompanyKind(Field->DataSet()) == kLegalEntity && !IsDataExists(Field))
    throw EAbortValidation(Format(_SRequiredFieldEmpty, Field->DisplayLabel().c_str()), Field);
}

void TCompanyJurAddressValidator::DoValidateField(TField* Field, bool Interactive,
                                                  bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  if (!AnsiSameText(Field->FieldName(), kJurAddressField) &&
      !AnsiSameText(Field->FieldName(), kForeignAddressField))
    return;
  TDataSet* dataSet = Field->DataSet();
  if (dataSet->FieldByName(kForeignAddressField)->IsNull() &&
      dataSet->FieldByName(kJurAddressField)->IsNull())
    throw EAbortValidation(_SCompanyJurAddressRequired, Field);
}

void CreateGuestcoreFieldValidators_Company(TDataSetRecordController* Controller) {
  new TCompanyINNValidator(Controller);
  new TCompanyOGRNValidator(Controller);
  new TCompanyRegReasonCodeValidator(Controller);
  new TCompanyJurAddressValidator(Controller);
}
