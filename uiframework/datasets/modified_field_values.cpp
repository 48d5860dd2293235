/*
 * Keeps a record's edits as name, old value and new value, so that they can be applied again once
 * the record has been re-read.
 */
#include "uiframework/datasets/modified_field_values.h"

#include <cassert>

#include "core/variants/variant_compare.h"

void TModifiedFieldValueStorage::SaveModifiedFieldValues(TDataSet* DataSet) {
  assert(DataSet != nullptr);
  saved_.clear();
  try {
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
      TField* field = DataSet->Fields()->Fields(i);
      Variant value = field->Value();
      Variant old = field->OldValue();
      if (!dbIsVariantsEqual(value, old)) saved_.push_back({field->FieldName(), old, value});
    }
  } catch (...) {
    saved_.clear();
    throw;
  }
}

void TModifiedFieldValueStorage::RestoreModifiedFieldValues(TDataSet* DataSet) {
  for (const TSavedFieldValues& saved : saved_) {
    TField* field = DataSet->FieldByName(saved.FieldName);
    // Saved as 5 changed to 7: a field holding 5 becomes 7, one now holding 6 keeps 6.
    if (dbIsVariantsEqual(field->Value(), saved.OldValue)) field->SetValue(saved.NewValue);
  }
}
