/*
 * Copies a record's user-enterable values into a map by field name and writes such a map back.
 */
#include "app/common/field_snapshots.h"

#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/intf_accessors.h"

TFieldValues CollectFieldValues(TDataSet* DataSet, const std::set<std::string>& Excluded) {
  TFieldValues values;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    ComPtr<IFieldSpec> spec;
    if (!TryGetFieldDescription(field, spec)) continue;
    // Either right is enough: a field that can be entered but not edited later is still kept.
    if (!spec->GetCanInput() && !spec->GetCanEdit()) continue;
    if (Excluded.count(field->FieldName()) != 0) continue;
    values[field->FieldName()] = field->AsVariant();
  }
  return values;
}

// Names the dataset lacks are skipped. The dataset is not switched to edit mode here, so that is
// up to the caller.
void RestoreFieldValues(TDataSet* DataSet, const TFieldValues& Values) {
  for (const auto& [name, value] : Values) {
    if (TField* field = DataSet->FindField(name)) field->SetAsVariant(value);
  }
}
