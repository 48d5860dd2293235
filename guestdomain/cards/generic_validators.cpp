#include "guestdomain/cards/generic_validators.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"

namespace {

bool InNames(const std::vector<std::string>& Names, const std::string& Name) {
  return std::any_of(Names.begin(), Names.end(),
                     [&](const std::string& n) { return AnsiSameText(n, Name); });
}

// The schema's title of Field: its alternate description, else its
// description; empty without a description.
std::string SchemaTitle(TField* Field) {
  ComPtr<IFieldSpec> spec;
  if (!TryGetFieldDescription(Field, spec) || spec == nullptr) return {};
  std::string title = spec->GetAlternateDescription(false);
  return title.empty() ? spec->GetDescription(false) : title;
}

// How many members have the name Member filled.
size_t FilledCount(const std::vector<TDateTimeFieldsRec>& Fields,
                   std::string TDateTimeFieldsRec::*Member) {
  return std::count_if(Fields.begin(), Fields.end(),
                       [&](const TDateTimeFieldsRec& r) { return !(r.*Member).empty(); });
}

// Controller, once the names of Fields passed the contract: checked before
// the validator joins the controller, which would otherwise keep a handler
// of a validator that was never made.
TDataSetRecordController* CheckedMembers(TDataSetRecordController* Controller,
                                         const std::vector<TDateTimeFieldsRec>& Fields) {
  const size_t count = Fields.size();
  const size_t dates = FilledCount(Fields, &TDateTimeFieldsRec::DateFieldName);
  const size_t times = FilledCount(Fields, &TDateTimeFieldsRec::TimeFieldName);
  Contract(dates == 0 || dates == count,
           "Имена полей даты либо все должны быть пусты, либо все заполнены");
  Contract(times == 0 || times == count,
           "Имена полей времени либо все должны быть пусты, либо все заполнены");
  Contract(dates + times > 0);
  return Controller;
}

}  // namespace

void TFieldTitles::AddTitle(const std::string& FieldName, const std::string& Title) {
  FTitles[FieldName] = Title;
}

std::string TFieldTitles::GetTitle(const std::string& FieldName) const {
  auto found = FTitles.find(FieldName);
  return found != FTitles.end() ? found->second : std::string();
}

std::string CheckDependentFieldsRequired(TDataSet* DataSet, const std::string& MasterFieldName,
                                         const std::vector<std::string>& DependentFieldNames) {
  if (DataSet->FieldByName(MasterFieldName)->IsNull()) return {};
  std::string message;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (!InNames(DependentFieldNames, field->FieldName()) || field->FieldKind() != fkData ||
        field->ReadOnly() || !field->IsNull()) {
      continue;
    }
    if (!message.empty()) message += "\r\n";
    message += Format(_SFieldRequired, field->DisplayLabel().c_str());
  }
  return message;
}

TDenyDatesGreaterThanCurrentValidator::TDenyDatesGreaterThanCurrentValidator(
    TDataSetRecordController* Controller, const std::vector<std::string>& FieldNames)
    : TFieldValidator(Controller), FFieldNames(FieldNames) {
  std::sort(FFieldNames.begin(), FFieldNames.end(),
            [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
}

void TDenyDatesGreaterThanCurrentValidator::DoValidateField(TField* Field, bool Interactive,
                                                            bool WholeRecord) {
  if (InNames(FFieldNames, Field->FieldName())) {
    std::string title = FTitles->GetTitle(Field->FieldName());
    if (title.empty()) title = SchemaTitle(Field);
    if (title.empty()) title = Field->FieldName();
    CheckDateIsNotGreaterThanCurrent(Field, title);
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

TDateTimeSequenceValidator::TDateTimeSequenceValidator(TDataSetRecordController* Controller,
                                                       std::vector<TDateTimeFieldsRec> Fields,
                                                       bool DenyEqual)
    : TFieldValidator(CheckedMembers(Controller, Fields)),
      FFields(std::move(Fields)),
      FDenyEqual(DenyEqual) {}

bool TDateTimeSequenceValidator::IsAllDateFieldsEmpty() const {
  return FilledCount(FFields, &TDateTimeFieldsRec::DateFieldName) == 0;
}

bool TDateTimeSequenceValidator::IsAllTimeFieldsEmpty() const {
  return FilledCount(FFields, &TDateTimeFieldsRec::TimeFieldName) == 0;
}

void TDateTimeSequenceValidator::DoValidateField(TField* Field, bool Interactive,
                                                 bool WholeRecord) {
  const std::string& name = Field->FieldName();
  const bool member = std::any_of(FFields.begin(), FFields.end(), [&](const TDateTimeFieldsRec& r) {
    return AnsiSameText(r.DateFieldName, name) || AnsiSameText(r.TimeFieldName, name);
  });
  if (member) {
    CheckDateTimeSequence(Field->DataSet(), FFields, !IsAllTimeFieldsEmpty(), FDenyEqual, true);
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

TCallbackFieldValidator::TCallbackFieldValidator(TDataSetRecordController* Controller,
                                                 std::string FieldName,
                                                 TFieldValidationCallback Callback,
                                                 std::string Text)
    : TFieldValidator(Controller),
      FFieldName(std::move(FieldName)),
      FCallback(Callback),
      FText(std::move(Text)) {}

void TCallbackFieldValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  if (Field->FieldName() == FFieldName) FCallback(Field, FText);
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

TFVDependentFieldsRequired::TFVDependentFieldsRequired(TDataSetRecordController* Controller,
                                                       std::string MasterFieldName,
                                                       std::vector<std::string> DependentFieldNames)
    : TFieldValidator(Controller),
      FMasterFieldName(std::move(MasterFieldName)),
      FDependentFieldNames(std::move(DependentFieldNames)) {}

void TFVDependentFieldsRequired::DoValidateField(TField* Field, bool Interactive,
                                                 bool WholeRecord) {
  // The master is looked up in the validated field's dataset each time: a
  // reopened dataset makes its fields anew.
  if (InNames(FDependentFieldNames, Field->FieldName()) &&
      !Field->DataSet()->FieldByName(FMasterFieldName)->IsNull()) {
    TRequiredFieldValidator::ValidateField(Field);
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

TFVDateRelationToCurrentDate::TFVDateRelationToCurrentDate(TDataSetRecordController* Controller,
                                                           std::string FieldName, std::string Title,
                                                           TCheckDateTimeMode Mode)
    : TFieldValidator(Controller),
      FFieldName(std::move(FieldName)),
      FTitle(std::move(Title)),
      FMode(Mode) {}

void TFVDateRelationToCurrentDate::DoValidateField(TField* Field, bool Interactive,
                                                   bool WholeRecord) {
  if (Field->FieldName() == FFieldName) CheckDateField(Field, FMode, FTitle, true);
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}
