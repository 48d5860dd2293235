// Emptiness and change tests over named fields of a dataset.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/dataset.h"

// The field holds no data (IsDataExists); a missing field raises.
bool FieldIsNull(TDataSet* DataSet, const std::string& FieldName);
// Every listed field is empty (true for an empty list).
bool FieldsIsNull(TDataSet* DataSet, const std::vector<std::string>& Names);
// Some listed field is empty (false for an empty list).
bool FieldsHasNull(TDataSet* DataSet, const std::vector<std::string>& Names);
