// Text tables: tables with binary data whose value is a text, one per
// record. A table is one when its "Нач.Данных" field shows the name
// "TextId"; it then shows the user one more field after its last one, the
// virtual text field "Текст". Request editors, grids and report designers
// take names and titles from here so that the text field is among them.
#pragma once

#include <string>

class TSchemaDef;
class TSubSchema;

inline constexpr char kTextFieldName[] = "Текст";
inline constexpr char kTextIdAlias[] = "TextId";

bool IsTBDTable(const TSubSchema* table);
// The schema's table of that name is a text table.
bool IsTBDTableName(const std::string& name, const TSchemaDef* schema);
// n is the virtual text field of a text table (field count + 1).
bool IsTBDField(const TSubSchema* table, int n);
// The displayed name of field n (alias, else schema name), or "Текст".
std::string FieldNameEx(const TSubSchema* table, int n);
// The title of field n (alias title, else schema title), or "Текст".
std::string FieldTitleEx(const TSubSchema* table, int n);
// By name: "Текст" in any case on a text table is the text field.
std::string FieldTitleEx(const TSubSchema* table, const std::string& name);

// The table has memo fields.
bool Exist_Memo(const TSubSchema* table);
// Records of the table are to be checked for empty memo or text values:
// engine and code tables whose every field a user may fill is a memo or a
// service field (change time and date, responsible user); text tables
// without memo fields when their records cannot be without binary data.
bool NeedMemoChecking(TSubSchema* table);
