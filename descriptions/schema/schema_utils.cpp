/*
 * Finds the fields of schema tables by Russian name, Latin name or data type, and builds name
 * translation, display texts and the recognition of code tables on those lookups. A text is split
 * into alias and field name: an alias leads through the schema to the table it names, while a
 * plain name is sought in the given table. Russian names go to the table's own lookup, Latin ones
 * to the scan in FindLatin. Misses come back as false or an empty string, except that
 * GetFieldSpecByType throws.
 */
#include "descriptions/schema/schema_utils.h"

#include "platform/rtl/format.h"

namespace {

// Scans in field order, so the first of several equal Latin names wins. On a miss the caller's
// field is left as it was.
bool FindLatin(ITableSpec* table, const std::string& latin, ComPtr<IFieldSpec>& field) {
  if (table == nullptr || latin == "ROWID") return false;
  for (int i = 0; i < table->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> f = table->GetFieldSpec(i);
    if (f->GetLatinName() == latin) {
      field = f;
      return true;
    }
  }
  return false;
}

}  // namespace

bool TryGetFieldSpecByQualifiedName(IDBSchemaSpec* schema, const TQualifiedName& name,
                                    ComPtr<IFieldSpec>& field) {
  Contract(schema != nullptr);
  ComPtr<ITableSpec> table;
  // The order matters: the first call fills table and the second one dereferences it.
  return schema->TryGetTableSpecByName(AliasToTableName(name.Alias), table) &&
         table->TryGetFieldSpecByName(name.FieldName, field);
}

bool TryGetFieldSpecByFieldName(IDBSchemaSpec* schema, ITableSpec* table, const std::string& text,
                                ComPtr<IFieldSpec>& field) {
  TQualifiedName name = StringToQualifiedName(text);
  // An alias wins over the table passed in: with table A and text B.F, field F is sought in the
  // table that alias B names. The schema may be null for a plain name with a table; on the other
  // path the contract check stops it.
  if (!name.Alias.empty() || table == nullptr) {
    return TryGetFieldSpecByQualifiedName(schema, name, field);
  }
  return table->TryGetFieldSpecByName(name.FieldName, field);
}

bool TryGetFieldSpecByFieldName(ITableSpec* table, const std::string& text,
                                ComPtr<IFieldSpec>& field) {
  // The table must not be null here. The temporary schema pointer lives until the whole call ends,
  // so the raw pointer taken from it stays valid inside.
  return TryGetFieldSpecByFieldName(table->GetDBSchemaSpec().get(), table, text, field);
}

bool TryGetFieldSpecByFieldName(IDBSchemaSpec* schema, const std::string& tableName,
                                const std::string& text, ComPtr<IFieldSpec>& field) {
  Contract(schema != nullptr);
  ComPtr<ITableSpec> table;
  return schema->TryGetTableSpecByName(tableName, table) &&
         TryGetFieldSpecByFieldName(schema, table.get(), text, field);
}

bool TryGetFieldSpecByLatinQualifiedName(IDBSchemaSpec* schema, const TQualifiedName& name,
                                         ComPtr<IFieldSpec>& field) {
  Contract(schema != nullptr);
  ComPtr<ITableSpec> table;
  return schema->TryGetTableSpecByName(AliasToTableName(name.Alias), table) &&
         FindLatin(table.get(), name.FieldName, field);
}

bool TryGetFieldSpecByLatinFieldName(IDBSchemaSpec* schema, ITableSpec* table,
                                     const std::string& text, ComPtr<IFieldSpec>& field) {
  TQualifiedName name = StringToQualifiedName(text);
  if (!name.Alias.empty() || table == nullptr) {
    return TryGetFieldSpecByLatinQualifiedName(schema, name, field);
  }
  return FindLatin(table, name.FieldName, field);
}

bool TryGetFieldSpecByLatinFieldName(ITableSpec* table, const std::string& text,
                                     ComPtr<IFieldSpec>& field) {
  if (table == nullptr) return false;
  return TryGetFieldSpecByLatinFieldName(table->GetDBSchemaSpec().get(), table, text, field);
}

bool TryGetLatinFieldNameByTableSpec(ITableSpec* table, const std::string& text,
                                     std::string& latin) {
  ComPtr<IFieldSpec> field;
  if (!TryGetFieldSpecByFieldName(table, text, field)) return false;
  // The alias is carried over as written and the field part is replaced: T.X with the Latin name
  // FLD becomes T.FLD. On a miss latin keeps its old value.
  latin = FormQualifiedNameString(StringToQualifiedName(text).Alias, field->GetLatinName());
  return true;
}

bool TryGetRussianFieldNameByTableSpec(ITableSpec* table, const std::string& text,
                                       std::string& russian) {
  ComPtr<IFieldSpec> field;
  if (!TryGetFieldSpecByLatinFieldName(table, text, field)) return false;
  russian = FormQualifiedNameString(StringToQualifiedName(text).Alias, field->GetFieldName());
  return true;
}

namespace {

// Takes name as one whole field name, without splitting off an alias.
std::string LatinOf(ITableSpec* table, const std::string& prefix, const std::string& name,
                    bool qualified) {
  ComPtr<IFieldSpec> field;
  if (table == nullptr || !table->TryGetFieldSpecByName(name, field)) return std::string();
  return qualified ? prefix + "." + field->GetLatinName() : field->GetLatinName();
}

}  // namespace

std::string GetLatinFieldNameByRussianName(ITableSpec* table, const std::string& name,
                                           bool qualified) {
  // This argument is evaluated before LatinOf can test the table, hence the null check here too.
  return LatinOf(table, table != nullptr ? table->GetName() : std::string(), name, qualified);
}

std::string GetLatinFieldNameByRussianName(IDBSchemaSpec* schema, const std::string& tableName,
                                           const std::string& name, bool qualified) {
  ComPtr<ITableSpec> table;
  if (!schema->TryGetTableSpecByName(tableName, table)) return std::string();
  // Qualifies with the table name as the caller gave it, not with the table's own GetName.
  return LatinOf(table.get(), tableName, name, qualified);
}

bool TryGetLatinFieldNameByRussianName(IDBSchemaSpec* schema, const std::string& tableName,
                                       const std::string& name, bool qualified,
                                       std::string& latin) {
  // Overwritten even on failure, when it becomes empty.
  latin = GetLatinFieldNameByRussianName(schema, tableName, name, qualified);
  return !latin.empty();
}

bool ObjectIsCaseSensitive(IDataTypeSpec* type) {
  ComPtr<IStringTypeSpec> text;
  return !Supports(type, IStringTypeSpec::IID, text) || text->GetIsCaseSensitive();
}

bool TryGetFieldSpecByType(ITableSpec* table, DataType type, ComPtr<IFieldSpec>& field) {
  // The test compares i before decrementing it: with 3 fields the loop visits 2, 1, 0, and with
  // none it does not run.
  for (int i = table->GetFieldSpecCount(); i-- > 0;) {
    ComPtr<IFieldSpec> f = table->GetFieldSpec(i);
    if (f->GetDataTypeSpec()->GetTypeId() == type) {
      field = f;
      return true;
    }
  }
  return false;
}

ComPtr<IFieldSpec> GetFieldSpecByType(ITableSpec* table, DataType type) {
  Contract(type != indNone);
  ComPtr<IFieldSpec> field;
  if (!TryGetFieldSpecByType(table, type, field)) {
    throw Exception(Format("Поле типа %s не найдено в таблице %s",
                           DataTypeToString[static_cast<size_t>(type)], table->GetName().c_str()));
  }
  return field;
}

std::string GetFieldDescription(IFieldSpec* field, bool raw) {
  std::string alternate = field->GetAlternateDescription(raw);
  return alternate.empty() ? field->GetDescription(raw) : alternate;
}

std::string GetDisplayFieldName(IFieldSpec* field, bool raw) {
  std::string description = GetFieldDescription(field, raw);
  // Falls back in steps: alternate description, then description, then field name.
  return description.empty() ? field->GetFieldName() : description;
}

bool TryGetCodeTableInfo(ITableSpec* table, TCodeTableInfo& info) {
  // Cleared first so that a false result leaves no fields of an earlier table in info.
  info = TCodeTableInfo();
  ComPtr<IFieldSpec> mark;
  if (!table->TryGetFieldSpecByName("СБК", mark)) return false;
  ComPtr<IFieldSpec> code;
  ComPtr<IFieldSpec> name;
  for (int i = 0; i < table->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> f = table->GetFieldSpec(i);
    DataType type = f->GetDataTypeSpec()->GetTypeId();
    // The guards keep the first match of each kind: if fields 1 and 2 are both unique codes, field
    // 1 is taken.
    if (!code && f->GetIndexType() == IndexType_Unique && type == indCode) code = f;
    if (!name && f->GetIsMean() && type == indASCII) name = f;
  }
  if (!code) return false;
  info.CodeField = code;
  info.NameField = name ? name : code;
  info.MarkField = mark;
  return true;
}
