/*
 * Gives access to dataset fields by name and answers whether a record was changed. The typed
 * getters and setters look the field up on each call and pass the value on. The change tests build
 * on IsFieldChanged for a single field, whose answer depends first on the dataset's state and then
 * on the old and new values. Two functions work on a whole record: one forces it to count as
 * modified, the other fills in the fields that derive from a file name.
 */
#include "uiframework/datasets/dataset_utils.h"

#include <cmath>

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "core/variants/variant_compare.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/key_lookups.h"

namespace {
TField* F(TDataSet* ds, const std::string& name) { return ds->FieldByName(name); }
}  // namespace

int32_t GetAsInteger(TDataSet* DataSet, const std::string& FieldName) {
  return F(DataSet, FieldName)->AsInteger();
}
bool GetAsBoolean(TDataSet* DataSet, const std::string& FieldName) {
  return F(DataSet, FieldName)->AsBoolean();
}
double GetAsFloat(TDataSet* DataSet, const std::string& FieldName) {
  return F(DataSet, FieldName)->AsFloat();
}
std::string GetAsString(TDataSet* DataSet, const std::string& FieldName) {
  return F(DataSet, FieldName)->AsString();
}
std::string GetDisplayText(TDataSet* DataSet, const std::string& FieldName) {
  return F(DataSet, FieldName)->DisplayText();
}
TDateTime GetAsDate(TDataSet* DataSet, const std::string& FieldName) {
  return F(DataSet, FieldName)->AsDateTime();
}
TDateTime GetAsTime(TDataSet* DataSet, const std::string& FieldName) {
  return F(DataSet, FieldName)->AsDateTime();
}
int64_t GetAsLargeInt(TDataSet* DataSet, const std::string& FieldName) {
  TField* field = F(DataSet, FieldName);
  // Other field types go through AsInteger, so their value is limited to what that returns before
  // it is widened.
  if (field->DataType() == ftLargeint) return field->AsLargeInt();
  return field->AsInteger();
}

void SetAsInteger(TDataSet* DataSet, const std::string& FieldName, int32_t Value) {
  F(DataSet, FieldName)->SetAsInteger(Value);
}
void SetAsBoolean(TDataSet* DataSet, const std::string& FieldName, bool Value) {
  F(DataSet, FieldName)->SetAsBoolean(Value);
}
void SetAsFloat(TDataSet* DataSet, const std::string& FieldName, double Value) {
  F(DataSet, FieldName)->SetAsFloat(Value);
}
void SetAsString(TDataSet* DataSet, const std::string& FieldName, const std::string& Value) {
  F(DataSet, FieldName)->SetAsString(Value);
}
void SetAsDate(TDataSet* DataSet, const std::string& FieldName, TDateTime Value) {
  F(DataSet, FieldName)->SetAsDateTime(Value);
}
void SetAsTime(TDataSet* DataSet, const std::string& FieldName, TDateTime Value) {
  F(DataSet, FieldName)->SetAsDateTime(Value);
}
void SetDateTime(TDataSet* DataSet, const std::string& DateFieldName,
                 const std::string& TimeFieldName, TDateTime Value) {
  double date = std::trunc(Value);
  F(DataSet, DateFieldName)->SetAsDateTime(date);
  // In a negative date-time the fraction still counts forward as time of day, hence the absolute
  // value: -1.25 gives the date -1 and the time 0.25, just as 45000.75 gives 45000 and 0.75.
  F(DataSet, TimeFieldName)->SetAsDateTime(std::fabs(Value - date));
}

void ClearField(TDataSet* DataSet, const std::string& FieldName) { F(DataSet, FieldName)->Clear(); }
void ClearFields(TDataSet* DataSet, const std::vector<std::string>& Names) {
  // Goes over the dataset's fields and not over Names, so a name the dataset lacks is passed over,
  // where ClearField would raise.
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    for (const std::string& name : Names) {
      if (SameText(field->FieldName(), name)) {
        field->Clear();
        break;
      }
    }
  }
}

bool IsFieldChanged(TField* Field) {
  Contract(Field != nullptr, "Поле не задано");
  TDataSet* ds = Field->DataSet();
  switch (ds->State()) {
    case dsEdit:
      // The old value is what the record held before the edit, so setting a field back to it makes
      // the field unchanged again.
      return !dbIsVariantsEqual(Field->Value(), Field->OldValue());
    case dsInsert:
      // A new record has no earlier values to compare with, so even an untouched field counts.
      return true;
    default:
      return false;
  }
}
bool IsFieldChanged(TDataSet* DataSet, const std::string& FieldName) {
  Contract(DataSet != nullptr, "Набор данных не задан");
  return IsFieldChanged(F(DataSet, FieldName));
}
bool IsSomeFieldChanged(TDataSet* DataSet, const std::vector<std::string>& Names) {
  for (const std::string& name : Names) {
    // Stops at the first changed field; an unknown name raises only when the loop gets to it.
    if (IsFieldChanged(DataSet, name)) return true;
  }
  return false;
}
bool Modified(TDataSet* DataSet, TField* ExceptField) {
  TDataSetState state = DataSet->State();
  if (state != dsEdit && state != dsInsert && state != dsSetKey) return false;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    // During an insert this is true as soon as the dataset has a field besides ExceptField.
    if (field != ExceptField && IsFieldChanged(field)) return true;
  }
  return false;
}
bool IsFieldsEqual(TDataSet* DataSet1, const std::string& Field1, TDataSet* DataSet2,
                   const std::string& Field2) {
  return dbIsVariantsEqual(F(DataSet1, Field1)->Value(), F(DataSet2, Field2)->Value());
}
void SetDataSetForceModified(TDataSet* DataSet) {
  TDataSetState state = DataSet->State();
  // A record already being edited, inserted or used as a key stays in its state.
  if (state != dsEdit && state != dsInsert && state != dsSetKey) DataSet->Edit();
  // Set after Edit, because the flag belongs to the edit in progress.
  DataSet->SetModified(true);
  DataSet->AddAttr(kForcedModificationAttr);
}

void SetDataSetOSFields(TDataSet* DataSet, const std::string& FileName) {
  const size_t slash = FileName.find_last_of("/\\");
  const size_t dot = FileName.rfind('.');
  // A dot counts only after the last slash: C:\a.b\readme has no extension, while report.tar.gz
  // gives GZ.
  const std::string extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash)
          ? os::UpperCase1251(FileName.substr(dot + 1))
          : std::string();
  // The lookup in S_FILETP is made only when there is a field to take its result.
  if (TField* type = DataSet->FindField("Тип файла")) {
    const Variant found = GetFieldByKey(ConnectionOfDataSet(DataSet), "S_FILETP", "Расширение",
                                        Variant(extension), "Тип файла");
    if (found.IsNull() || found.IsEmpty()) {
      type->Clear();
    } else {
      type->SetAsVariant(found);
    }
  }
  if (TField* field = DataSet->FindField("Расширение")) field->SetAsString(extension);
  if (TField* field = DataSet->FindField("ИмяФайла")) field->SetAsString(ExtractFileName(FileName));
}
