#include "uiframework/forms/grids/field_path.h"

std::string FieldKey(const tFieldPath& Path) {
  std::string key = Path.FieldName;
  for (const tJoinPath& join : Path.Joins) {
    key += kFieldKeySeparator;
    key += join.TableName;
    key += kFieldKeySeparator;
    key += join.FieldName;
  }
  return key;
}

tOwnField GetOwnField(const tFieldPath& Path) {
  tOwnField own;
  own.FieldName = Path.Joins.empty() ? Path.FieldName : Path.Joins.back().FieldName;
  if (!Path.Table) return own;
  if (Path.Joins.empty()) {
    own.Table = Path.Table;
  } else if (ComPtr<IDBSchemaSpec> schema = Path.Table->GetDBSchemaSpec();
             !schema || !schema->TryGetTableSpecByName(Path.Joins.back().TableName, own.Table)) {
    own.Table = nullptr;
  }
  if (own.Table && !own.Table->TryGetFieldSpecByName(own.FieldName, own.Field)) own.Field = nullptr;
  return own;
}

std::string DefaultFieldTitle(ITableSpec* Table, const std::string& Name) {
  ComPtr<IFieldSpec> field;
  if (Table == nullptr || !Table->TryGetFieldSpecByName(Name, field)) return Name;
  std::string title = field->GetAlternateDescription(false);
  return title.empty() ? field->GetDescription(false) : title;
}

std::string DefaultFieldTitle(const tFieldPath& Path) {
  const tOwnField own = GetOwnField(Path);
  return DefaultFieldTitle(own.Table.get(), own.FieldName);
}
