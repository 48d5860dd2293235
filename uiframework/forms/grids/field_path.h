// A field of a grid as the view settings see it: a field of the grid's main
// table, or of a table reached from it through a chain of reference fields,
// with the column's caption, alignment and sort direction. Its key names the
// field everywhere (the column and sort lists, the field tree, events):
//
//   FieldName [ \0 Joins[0].TableName \0 Joins[0].FieldName ]...
//
// so the tree builds the same key from a node's path and a node and a list
// item with equal keys denote the same field.
#pragma once

#include <string>
#include <vector>

#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "uiframework/forms/grids/grid_layout.h"

// The character between the names of a key.
inline constexpr char kFieldKeySeparator = '\0';

// Join i brings in TableName; FieldName is the field of that table through
// which join i+1 goes (for the last element: the field shown or sorted).
struct tJoinPath {
  std::string TableName;
  std::string FieldName;
};
using tJoinPathArray = std::vector<tJoinPath>;

struct tFieldPath {
  // The grid's main table.
  ComPtr<ITableSpec> Table;
  // The field itself, or the main table's reference field where the joins
  // start.
  std::string FieldName;
  SortType Order = stAscend;
  // Empty for a field of the main table.
  tJoinPathArray Joins;
  TColumnAlignment Alignment = caUndefined;
  // Empty: the default title.
  std::string Caption;
};

std::string FieldKey(const tFieldPath& Path);

// The field a path ends at: the last join's field in the table of that name
// in the main table's schema, else FieldName in the main table. Table is nil
// when the schema has no table of the last join's name; Field is nil when
// the table has no field of that exact name.
struct tOwnField {
  ComPtr<ITableSpec> Table;
  std::string FieldName;
  ComPtr<IFieldSpec> Field;
};
tOwnField GetOwnField(const tFieldPath& Path);

// The title of the field Name of Table (nil allowed): its alternate
// description, else its description (both without the accelerator mark);
// Name itself when the table has no field of that exact name.
std::string DefaultFieldTitle(ITableSpec* Table, const std::string& Name);
// The default title of the path's own field.
std::string DefaultFieldTitle(const tFieldPath& Path);
