/*
 * Walks the dataset's fields in order, filtering by name, by the enable rule for the dataset's
 * state and by IsFieldChanged.
 */
#include "uiframework/input/fields_changed.h"

#include <algorithm>

#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/input/record_control.h"

bool FieldsChanged(TDataSet* DataSet, const std::vector<std::string>& Names) {
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (!Names.empty() && std::none_of(Names.begin(), Names.end(), [&](const std::string& n) {
          return AnsiSameText(n, field->FieldName());
        }))
      continue;
    TDBFieldEnableRules rules = GetDBFieldEnableRules(field);
    // Only dsInsert takes the insert rule; every other state, browsing included, is judged by the
    // edit rule.
    if (!(DataSet->State() == dsInsert ? rules.Insert : rules.Edit)) continue;
    if (IsFieldChanged(field)) return true;
  }
  return false;
}
