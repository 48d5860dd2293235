#include "guestdomain/address/house_number_validator.h"

#include <utility>

#include "guestdomain/address/address_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"

std::string NormalizeHouseNumber(const std::string& Text) {
  std::string result;
  for (char c : Text) {
    if (c == ' ' || (c == '0' && result.empty())) continue;
    result += c;
  }
  return result;
}

TCompositeHouseNumberFieldValidator::TCompositeHouseNumberFieldValidator(
    TDataSetRecordController* Controller, std::string FieldName)
    : TFieldValidator(Controller), fieldName_(std::move(FieldName)) {}

void TCompositeHouseNumberFieldValidator::DoValidateField(TField* Field, bool Interactive,
                                                          bool WholeRecord) {
  if (Field->FieldName() != fieldName_) return;
  const std::string text = NormalizeHouseNumber(Field->AsString());
  TDataSet* ds = Field->DataSet();
  if (text != Field->AsString() && (ds->State() == dsEdit || ds->State() == dsInsert)) {
    Field->SetAsString(text);
  }
  int64_t number = 0;
  std::string letter;
  if (!text.empty() && !SplitHouseNumberAndLetter(text, number, letter)) {
    const bool digitFirst = text[0] >= '0' && text[0] <= '9';
    throw EAbortValidation(digitFirst ? SHouseNumberTooLarge : SHouseNumberMustStartWithDigit,
                           Field);
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}
