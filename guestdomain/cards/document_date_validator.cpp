#include "guestdomain/cards/document_date_validator.h"

#include "guestdomain/cards/date_checks.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"

namespace {

constexpr char kIssueTitle[] = "дат%s выдачи документа";
constexpr char kExpiryTitle[] = "дат%s окончания действия документа";

}  // namespace

void TDocumentDateValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  const bool issue = Field->FieldName() == kIssueDateField;
  if (!issue && Field->FieldName() != kExpiryDateField) return;
  if (issue) {
    CheckDateField(Field, cdtmLessEqual, kIssueTitle, true);
  } else {
    CheckDateField(Field, cdtmGreaterEqual, kExpiryTitle, true);
  }
  TDataSet* dataSet = Field->DataSet();
  CheckDateFieldPair(dataSet->FieldByName(kIssueDateField), dataSet->FieldByName(kExpiryDateField),
                     cdtmLessThan, kIssueTitle, kExpiryTitle, true);
}
