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
  if (Path.Joins.empty()) {
    own.Table = Path.Table;
    own.FieldName = Path.FieldName;
  } else {
    own.FieldName = Path.Joins.back().FieldName;
    ComPtr<IDBSchemaSpec> schema =
        Path.Table ? Path.Table->GetDBSchemaSpec() : ComPtr<IDBSchemaSpec>();
    ComPtr<ITableSpec> table;
    if (schema && schema->TryGetTableSpecByName(Path.Joins.back().TableName, table))
      own.Table = table;
  }
  ComPtr<IFieldSpec> field;
  if (own.Table && own.Table->TryGetFieldSpecByName(own.FieldName, field)) own.Field = field;
  return own;
}

namespace {

std::string TitleOf(IFieldSpec* Field) {
  std::string title = Field->GetAlternateDescription(false);
  return title.empty() ? Field->GetDescription(false) : title;
}

}  // namespace

std::string DefaultFieldTitle(ITableSpec* Table, const std::string& Name) {
  ComPtr<IFieldSpec> field;
  if (Table != nullptr && Table->TryGetFieldSpecByName(Name, field)) return TitleOf(field.get());
  return Name;
}

std::string DefaultFieldTitle(const tFieldPath& Path) {
  const tOwnField own = GetOwnField(Path);
  return own.Field ? TitleOf(own.Field.get()) : own.FieldName;
}
