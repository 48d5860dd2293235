/*
 * Tests named fields for emptiness through IsDataExists rather than the field's own IsNull; the
 * list tests build on the single-field test.
 */
#include "uiframework/datasets/field_emptiness.h"

#include <algorithm>

#include "uiframework/datasets/app_services.h"

bool FieldIsNull(TDataSet* DataSet, const std::string& FieldName) {
  return !IsDataExists(DataSet->FieldByName(FieldName));
}

bool FieldsIsNull(TDataSet* DataSet, const std::vector<std::string>& Names) {
  // Stops at the first filled field, so a missing name after it does not raise.
  return std::all_of(Names.begin(), Names.end(),
                     [&](const std::string& name) { return FieldIsNull(DataSet, name); });
}

bool FieldsHasNull(TDataSet* DataSet, const std::vector<std::string>& Names) {
  return std::any_of(Names.begin(), Names.end(),
                     [&](const std::string& name) { return FieldIsNull(DataSet, name); });
}
