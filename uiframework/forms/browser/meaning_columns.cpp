#include "uiframework/forms/browser/meaning_columns.h"

#include "descriptions/components/fields_layout.h"
#include "descriptions/db_const.h"
#include "descriptions/qualified_name.h"
#include "descriptions/schema/schema_intf.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/meaning_fields.h"
#include "uiframework/forms/browser/default_grid_layout.h"
#include "uiframework/forms/grids/grid_layout.h"

namespace {

struct TJoinedColumn {
  std::string field;
  std::string caption;
};

// The referenced table's text meaning fields, then More's fields it has.
std::vector<TJoinedColumn> JoinedColumns(ITableSpec* Referenced, const TJoinedFieldsMore& More) {
  std::vector<TJoinedColumn> columns;
  for (int i = 0; i < Referenced->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> field = Referenced->GetFieldSpec(i);
    if (field->GetIsMean() && field->GetDataTypeSpec()->GetTypeId() == indASCII)
      columns.push_back({field->GetFieldName(), field->GetDescription(false)});
  }
  if (columns.empty()) return columns;
  if (auto more = More.find(Referenced->GetName()); more != More.end()) {
    for (const std::string& name : more->second) {
      ComPtr<IFieldSpec> field;
      if (Referenced->TryGetFieldSpecByName(name, field))
        columns.push_back({name, field->GetDescription(false)});
    }
  }
  return columns;
}

void AddColumn(TColumnInfo* Columns, const std::string& Field, const std::string& Caption) {
  auto* item = new TColumnItem(Columns);
  item->SetName("Item" + std::to_string(Columns->ComponentCount()));
  item->SetField(Field);
  item->SetCaption(Caption);
  item->SetAlignment(caUndefined);
}

}  // namespace

TGridLayout* GetMeaningGridLayout(TCustomConnection* Connection, const std::string& TableName,
                                  TJoinInfo*& Joins, const TJoinedFieldsMore& More) {
  Joins = nullptr;
  Owned<TGridLayout> plain(GetDefaultGridLayout(Connection, TableName, false));
  Owned<TGridLayout> layout(TGridLayout::CreateEmpty(nullptr));
  Owned<TJoinInfo> joins(new TJoinInfo(nullptr));
  ComPtr<IDBSchemaSpec> schema = GetIConnection(Connection)->GetDBSchemaSpec();
  ComPtr<ITableSpec> table = GetTableSpecByName(schema.get(), TableName);
  std::map<std::string, int> occurrences;  // joins made so far, by table
  for (TColumnItem* column : plain->Columns()->Items()) {
    ComPtr<IFieldSpec> field;
    ComPtr<ITableSpec> referenced;
    if (table->TryGetFieldSpecByName(column->Field(), field))
      referenced = ReferencedTableOf(field.get());
    const std::vector<TJoinedColumn> shown =
        referenced ? JoinedColumns(referenced.get(), More) : std::vector<TJoinedColumn>{};
    if (shown.empty()) {
      AddColumn(layout->Columns(), column->Field(), column->Caption());
      continue;
    }
    const std::string name = referenced->GetName();
    const int occurrence = occurrences[name]++ + (name == TableName ? 1 : 0);
    const std::string alias = occurrence == 0 ? std::string() : TableNameToAlias(name, occurrence);
    auto* join = new tJoinItem(joins.get());
    join->SetName("Item" + std::to_string(joins->ComponentCount()));
    join->SetSource(column->Field());
    join->SetTarget(FormQualifiedNameString(name, ""));
    join->SetAlias(alias);
    for (const TJoinedColumn& c : shown)
      AddColumn(layout->Columns(), FormQualifiedNameString(alias.empty() ? name : alias, c.field),
                shown.size() == 1 ? column->Caption() : c.caption);
  }
  if (!joins->Items().empty()) Joins = joins.release();
  return layout.release();
}

