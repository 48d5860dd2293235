// Field lookups of a schema spec by qualified, Latin, Russian and
// type names, and the recognition of code tables.
#pragma once

#include <string>

#include "descriptions/qualified_name.h"
#include "descriptions/schema/schema_intf.h"

// The table named by the alias of `name` (its table part), then the field.
// The schema must be given (contract).
bool TryGetFieldSpecByQualifiedName(IDBSchemaSpec* schema, const TQualifiedName& name,
                                    ComPtr<IFieldSpec>& field);
// A text with an alias, or no table, goes through the qualified lookup;
// otherwise the field is looked up in the table.
bool TryGetFieldSpecByFieldName(IDBSchemaSpec* schema, ITableSpec* table, const std::string& text,
                                ComPtr<IFieldSpec>& field);
bool TryGetFieldSpecByFieldName(ITableSpec* table, const std::string& text,
                                ComPtr<IFieldSpec>& field);
bool TryGetFieldSpecByFieldName(IDBSchemaSpec* schema, const std::string& tableName,
                                const std::string& text, ComPtr<IFieldSpec>& field);
// The same by Latin names (exact; "ROWID" never matches).
bool TryGetFieldSpecByLatinQualifiedName(IDBSchemaSpec* schema, const TQualifiedName& name,
                                         ComPtr<IFieldSpec>& field);
bool TryGetFieldSpecByLatinFieldName(IDBSchemaSpec* schema, ITableSpec* table,
                                     const std::string& text, ComPtr<IFieldSpec>& field);
bool TryGetFieldSpecByLatinFieldName(ITableSpec* table, const std::string& text,
                                     ComPtr<IFieldSpec>& field);
// The text with the field part in Latin, or in Russian.
bool TryGetLatinFieldNameByTableSpec(ITableSpec* table, const std::string& text,
                                     std::string& latin);
bool TryGetRussianFieldNameByTableSpec(ITableSpec* table, const std::string& text,
                                       std::string& russian);
// The Latin name of a field ("TABLE.LATIN" when qualified); empty when the
// field is not there.
std::string GetLatinFieldNameByRussianName(ITableSpec* table, const std::string& name,
                                           bool qualified);
std::string GetLatinFieldNameByRussianName(IDBSchemaSpec* schema, const std::string& tableName,
                                           const std::string& name, bool qualified);
bool TryGetLatinFieldNameByRussianName(IDBSchemaSpec* schema, const std::string& tableName,
                                       const std::string& name, bool qualified, std::string& latin);

// The case sensitivity of a string type; true for every other type.
bool ObjectIsCaseSensitive(IDataTypeSpec* type);
// The last field of the type; GetFieldSpecByType raises "Поле типа %s не
// найдено в таблице %s" when there is none.
bool TryGetFieldSpecByType(ITableSpec* table, DataType type, ComPtr<IFieldSpec>& field);
ComPtr<IFieldSpec> GetFieldSpecByType(ITableSpec* table, DataType type);
std::string GetFieldDescription(IFieldSpec* field, bool raw);
std::string GetDisplayFieldName(IFieldSpec* field, bool raw);

// The fields of a code table: its code, its name (the code when it has no
// meaningful text field) and the "СБК" field that marks it.
struct TCodeTableInfo {
  ComPtr<IFieldSpec> CodeField;
  ComPtr<IFieldSpec> NameField;
  ComPtr<IFieldSpec> MarkField;
};
bool TryGetCodeTableInfo(ITableSpec* table, TCodeTableInfo& info);
