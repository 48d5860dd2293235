// Typed get and set of a named field, clearing fields, change tests and
// forced modification. Fields are looked up with FieldByName, which raises
// for a name the dataset does not have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/dataset.h"

int32_t GetAsInteger(TDataSet* DataSet, const std::string& FieldName);
bool GetAsBoolean(TDataSet* DataSet, const std::string& FieldName);
double GetAsFloat(TDataSet* DataSet, const std::string& FieldName);
std::string GetAsString(TDataSet* DataSet, const std::string& FieldName);
std::string GetDisplayText(TDataSet* DataSet, const std::string& FieldName);
// Both give the date-time value.
TDateTime GetAsDate(TDataSet* DataSet, const std::string& FieldName);
TDateTime GetAsTime(TDataSet* DataSet, const std::string& FieldName);
// The 64-bit value of a large-integer field, else the integer widened.
int64_t GetAsLargeInt(TDataSet* DataSet, const std::string& FieldName);

void SetAsInteger(TDataSet* DataSet, const std::string& FieldName, int32_t Value);
void SetAsBoolean(TDataSet* DataSet, const std::string& FieldName, bool Value);
void SetAsFloat(TDataSet* DataSet, const std::string& FieldName, double Value);
void SetAsString(TDataSet* DataSet, const std::string& FieldName, const std::string& Value);
void SetAsDate(TDataSet* DataSet, const std::string& FieldName, TDateTime Value);
void SetAsTime(TDataSet* DataSet, const std::string& FieldName, TDateTime Value);
// The date field takes the date part of Value, the time field its time part.
void SetDateTime(TDataSet* DataSet, const std::string& DateFieldName,
                 const std::string& TimeFieldName, TDateTime Value);

void ClearField(TDataSet* DataSet, const std::string& FieldName);
// Clears the fields named (ASCII case folded).
void ClearFields(TDataSet* DataSet, const std::vector<std::string>& Names);

// Requires a field (contract). In edit state: the value differs from the
// old value (DB comparison); in insert state always; otherwise false.
bool IsFieldChanged(TField* Field);
bool IsFieldChanged(TDataSet* DataSet, const std::string& FieldName);
bool IsSomeFieldChanged(TDataSet* DataSet, const std::vector<std::string>& Names);
// In edit, insert or set-key state: some field other than ExceptField (nil:
// none excepted) changed.
bool Modified(TDataSet* DataSet, TField* ExceptField);
bool IsFieldsEqual(TDataSet* DataSet1, const std::string& Field1, TDataSet* DataSet2,
                   const std::string& Field2);
// Edit (unless editing already), mark modified, and the attribute
// "1JEGPEOEK" on the dataset: the modification was forced.
inline constexpr char kForcedModificationAttr[] = "1JEGPEOEK";
void SetDataSetForceModified(TDataSet* DataSet);

// The file-system fields of a record of stored files, each only when the
// dataset has it: "Тип файла" (the S_FILETP row whose "Расширение" is the
// extension), "Расширение" (the extension without its dot, upper case) and
// "ИмяФайла" (FileName without its folder). An extension S_FILETP does not
// know leaves "Тип файла" empty.
void SetDataSetOSFields(TDataSet* DataSet, const std::string& FileName);
