#include "guestdomain/cards/person_document_dates.h"

#include <cmath>

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr int32_t kBirthCertificateType = 16;
constexpr int kBirthCertificateAge = 14;

TDateTime DateOnly(const Variant& Value) { return std::trunc(Value.ToDateTime()); }

}  // namespace

TFVAbstractPersonDocumentDates::TFVAbstractPersonDocumentDates(TDataSetRecordController* Controller,
                                                               std::string PersonTable,
                                                               std::string PersonKeyField,
                                                               std::string PersonRefField,
                                                               std::string DocumentRefField)
    : TFieldValidator(Controller),
      FPersonTable(std::move(PersonTable)),
      FPersonKeyField(std::move(PersonKeyField)),
      FPersonRefField(std::move(PersonRefField)),
      FDocumentRefField(std::move(DocumentRefField)) {}

Variant TFVAbstractPersonDocumentDates::GetPersonBirthDate() {
  return GetFieldByKey(FPersonTable, FPersonKeyField, RecordController()->DataSet(),
                       FPersonRefField, "ДатаРожден");
}

Variant TFVAbstractPersonDocumentDates::DocumentValue(const std::string& FieldName) {
  return GetFieldByKey("DOCUMENT", "КодДокум", RecordController()->DataSet(), FDocumentRefField,
                       FieldName);
}

Variant TFVAbstractPersonDocumentDates::GetDocumentIssueDate() {
  return DocumentValue("ДатаВыдачи");
}

Variant TFVAbstractPersonDocumentDates::GetDocumentType() { return DocumentValue("КодВидДок"); }

bool TFVAbstractPersonDocumentDates::AppliesTo(TField* Field) {
  TDataSet* dataSet = Field->DataSet();
  return Field->FieldName() == FDocumentRefField &&
         !dataSet->FieldByName(FPersonRefField)->IsNull() &&
         !dataSet->FieldByName(FDocumentRefField)->IsNull() && !IsPersonEntered();
}

void TFVBasePersonDocumentDates::DoValidateField(TField* Field, bool Interactive,
                                                 bool WholeRecord) {
  if (AppliesTo(Field)) {
    // A date missing in either record leaves nothing to compare.
    const Variant issued = GetDocumentIssueDate();
    const Variant born = GetPersonBirthDate();
    if (!issued.IsClear() && !born.IsClear() && DateOnly(issued) < DateOnly(born)) {
      throw EAbortValidation(
          "Дата выдачи документа, удостоверяющего личность, не должна быть меньше даты рождения!");
    }
  }
  TFVAbstractPersonDocumentDates::DoValidateField(Field, Interactive, WholeRecord);
}

void TFVRussianPersonDocumentDatesByAge::DoValidateField(TField* Field, bool Interactive,
                                                         bool WholeRecord) {
  if (AppliesTo(Field)) {
    const Variant type = GetDocumentType();
    TField* registered = Field->DataSet()->FieldByName("ДатаРегист");
    const Variant born = GetPersonBirthDate();
    if (!type.IsClear() && type.ToInteger() == kBirthCertificateType && !registered->IsNull() &&
        !born.IsClear()) {
      const TDateTime limit = IncMonth(
          IncMonth(std::trunc(registered->AsDateTime()), -12 * kBirthCertificateAge), -1);
      if (limit > DateOnly(born)) {
        throw EAbortValidation(
            Format("Для лиц, достигших %d-летнего возраста, свидетельство о "
                   "рождении не является документом, удостоверяющим личность!",
                   kBirthCertificateAge));
      }
    }
  }
  TFVAbstractPersonDocumentDates::DoValidateField(Field, Interactive, WholeRecord);
}

TFVPersonDocumentDates::TFVPersonDocumentDates(TDataSetRecordController* Controller,
                                               std::string FlagField, std::string PersonTable,
                                               std::string PersonKeyField,
                                               std::string PersonRefField,
                                               std::string DocumentRefField)
    : TFVBasePersonDocumentDates(Controller, std::move(PersonTable), std::move(PersonKeyField),
                                 std::move(PersonRefField), std::move(DocumentRefField)),
      FFlagField(std::move(FlagField)) {}

bool TFVPersonDocumentDates::IsPersonEntered() {
  TField* flag = RecordController()->DataSet()->FieldByName(FFlagField);
  return !flag->IsNull() && flag->AsInteger() == 2;
}
