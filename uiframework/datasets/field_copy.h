// Copying field values between datasets, code values of fields and the
// editable bits of the record field behind a dataset field. A missing field
// raises the dataset's field-not-found error.
#pragma once

#include <string>
#include <vector>

#include "descriptions/hier_codes.h"
#include "platform/classes/dataset.h"

// Dest's DestField takes Source's SourceField value, unless OnlyIntoEmpty
// and DestField holds data, or OnlyFromFilled and SourceField holds none.
void CopyField(TDataSet* Source, TDataSet* Dest, const std::string& SourceField,
               const std::string& DestField, bool OnlyIntoEmpty, bool OnlyFromFilled);
// The same rule for every field of Source, in field order, whose name is
// one of Names (ASCII case folded), into Dest's field of that name.
void CopyMatchFields(TDataSet* Source, TDataSet* Dest, const std::vector<std::string>& Names,
                     bool OnlyIntoEmpty, bool OnlyFromFilled);

// A Null field gives the empty code of the field's size.
tCodeValue GetAsCode(TField* Field);
tCodeValue GetAsCode(TDataSet* DataSet, const std::string& FieldName);
void SetAsCode(TDataSet* DataSet, const std::string& FieldName, const tCodeValue& Value);

// On the record field behind the dataset field: bits 0 and 1 set when
// Editable, else bit 1 cleared.
void SetFieldEditable(TDataSet* DataSet, const std::string& FieldName, bool Editable);
