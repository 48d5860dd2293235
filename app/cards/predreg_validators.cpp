#include "app/cards/predreg_validators.h"

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/input/record_control.h"

namespace {

bool HasText(TField* Field) { return !Field->IsNull() && !Field->AsString().empty(); }

int32_t InputMode(TDataSet* DataSet) {
  TField* mode = DataSet->FieldByName("КодРежВвод");
  return mode->IsNull() ? 0 : mode->AsInteger();
}

}  // namespace

bool IsManualPreRegistration(TDataSet* DataSet) { return InputMode(DataSet) == kManualInputMode; }

void TFHKaloPredRegFIOValidator::DoValidateField(TField* Field, bool Interactive,
                                                 bool WholeRecord) {
  if (IsManualPreRegistration(Field->DataSet())) {
    TFIOValidator::DoValidateField(Field, Interactive, WholeRecord);
  }
}

void TFHKaloPredRegFIOValidator::DoValidateRecord(TDataSet* DataSet) {
  TFIOValidator::DoValidateRecord(DataSet);
  if (InputMode(DataSet) != kImportInputMode) return;
  static constexpr std::pair<const char*, const char*> kPairs[] = {
      {"Фамилия", "Имя"}, {"Имя", "Фамилия"}, {"ФамилияЛат", "ИмяЛат"}, {"ИмяЛат", "ФамилияЛат"}};
  bool any = false;
  for (auto [first, second] : kPairs) {
    if (!HasText(DataSet->FieldByName(first))) continue;
    any = true;
    TField* required = DataSet->FieldByName(second);
    if (!HasText(required)) {
      throw EAbortValidation(Format(_SRequiredFieldEmpty, required->DisplayLabel().c_str()),
                             required);
    }
  }
  if (!any) {
    throw EAbortValidation(_SPreRegistrationNamesRequired, DataSet->FieldByName("Фамилия"));
  }
}
