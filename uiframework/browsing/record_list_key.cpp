// The record list's key field; see record_list_key.h.
#include "uiframework/browsing/record_list_key.h"

#include "descriptions/schema/schema_intf.h"

// A nil table is answered before any call on it. Without a primary key, fields A (no index), B and
// C (both unique) give B.
std::string RecordListKeyName(ITableSpec* Table) {
  if (Table == nullptr) return kRowIdKeyName;
  if (ComPtr<IFieldSpec> key = Table->GetPrimaryKey()) return key->GetFieldName();
  for (int i = 0; i < Table->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> field = Table->GetFieldSpec(i);
    if (field->GetIndexType() == IndexType_Unique) return field->GetFieldName();
  }
  return kRowIdKeyName;
}
