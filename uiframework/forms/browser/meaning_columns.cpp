#include "uiframework/forms/browser/meaning_columns.h"

#include "descriptions/components/fields_layout.h"
#include "descriptions/db_const.h"
#include "descriptions/qualified_name.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/meaning_fields.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/default_grid_layout.h"
#include "uiframework/forms/browser/table_browser.h"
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

// How deep references are followed: a registration's document reads as its
// type's name, two joins away; a third level would only repeat the codes of
// dictionaries of dictionaries.
constexpr int kJoinLevels = 2;

// Builds the columns and the joins they need, numbering a table's second
// occurrence (and any of the main table) so that each join has a name of
// its own.
class TMeaningColumns {
 public:
  TMeaningColumns(const std::string& MainTable, const TJoinedFieldsMore& More)
      : layout_(TGridLayout::CreateEmpty(nullptr)), joins_(new TJoinInfo(nullptr)), more_(More) {
    occurrences_[MainTable] = 1;
  }

  // The field of Table (in the occurrence Occurrence, empty for the main
  // table) as a column, or, when it refers to a table with text meaning
  // fields and Levels allows, those fields through a join.
  void AddField(ITableSpec* Table, const std::string& Occurrence, const std::string& Field,
                const std::string& Caption, int Levels) {
    ComPtr<IFieldSpec> field;
    ComPtr<ITableSpec> referenced;
    if (Levels > 0 && Table->TryGetFieldSpecByName(Field, field))
      referenced = ReferencedTableOf(field.get());
    const std::vector<TJoinedColumn> shown =
        referenced ? JoinedColumns(referenced.get(), more_) : std::vector<TJoinedColumn>{};
    if (shown.empty()) {
      AddColumn(layout_->Columns(), Qualified(Occurrence, Field), Caption);
      return;
    }
    const std::string joined = Join(Occurrence, Field, referenced.get());
    for (const TJoinedColumn& c : shown)
      AddField(referenced.get(), joined, c.field, shown.size() == 1 ? Caption : c.caption,
               Levels - 1);
  }

  // A join of Field (of the occurrence Occurrence) to Referenced's primary
  // key; the name of the occurrence it brings in. The key is named: a join
  // without a field would meet the field's link found in the schema, which
  // may be a meaning field the engine cannot merge on.
  std::string Join(const std::string& Occurrence, const std::string& Field,
                   ITableSpec* Referenced) {
    const std::string table = Referenced->GetName();
    const int occurrence = occurrences_[table]++;
    const std::string alias = occurrence == 0 ? std::string() : TableNameToAlias(table, occurrence);
    ComPtr<IFieldSpec> key = Referenced->GetPrimaryKey();
    auto* join = new tJoinItem(joins_.get());
    join->SetName("Item" + std::to_string(joins_->ComponentCount()));
    join->SetSource(Qualified(Occurrence, Field));
    join->SetTarget(FormQualifiedNameString(table, key ? key->GetFieldName() : std::string()));
    join->SetAlias(alias);
    return alias.empty() ? table : alias;
  }

  TGridLayout* Finish(TJoinInfo*& Joins) {
    if (!joins_->Items().empty()) Joins = joins_.release();
    return layout_.release();
  }

 private:
  static std::string Qualified(const std::string& Occurrence, const std::string& Field) {
    return Occurrence.empty() ? Field : FormQualifiedNameString(Occurrence, Field);
  }

  Owned<TGridLayout> layout_;
  Owned<TJoinInfo> joins_;
  const TJoinedFieldsMore more_;
  std::map<std::string, int> occurrences_;  // joins made so far, by table
};

ComPtr<ITableSpec> TableSpec(TCustomConnection* Connection, const std::string& TableName) {
  ComPtr<IDBSchemaSpec> schema = GetIConnection(Connection)->GetDBSchemaSpec();
  return GetTableSpecByName(schema.get(), TableName);
}

}  // namespace

TGridLayout* GetMeaningGridLayout(TCustomConnection* Connection, const std::string& TableName,
                                  TJoinInfo*& Joins, const TJoinedFieldsMore& More) {
  Joins = nullptr;
  Owned<TGridLayout> plain(GetDefaultGridLayout(Connection, TableName, false));
  ComPtr<ITableSpec> table = TableSpec(Connection, TableName);
  TMeaningColumns columns(TableName, More);
  for (TColumnItem* column : plain->Columns()->Items())
    columns.AddField(table.get(), "", column->Field(), column->Caption(), kJoinLevels);
  return columns.Finish(Joins);
}

TGridLayout* GetLinkedMeaningGridLayout(TCustomConnection* Connection, const std::string& TableName,
                                        const std::string& LinkField,
                                        const std::string& ReferredTable, TJoinInfo*& Joins) {
  Joins = nullptr;
  ComPtr<ITableSpec> referred = TableSpec(Connection, ReferredTable);
  Owned<TGridLayout> plain(GetDefaultGridLayout(Connection, ReferredTable, false));
  TMeaningColumns columns(TableName, {});
  const std::string occurrence = columns.Join("", LinkField, referred.get());
  for (TColumnItem* column : plain->Columns()->Items())
    columns.AddField(referred.get(), occurrence, column->Field(), column->Caption(),
                     kJoinLevels - 1);
  return columns.Finish(Joins);
}

void ShowMeaningColumns(TTableBrowser* Browser, TGridLayout* Layout, TJoinInfo* Joins) {
  Owned<TGridLayout> grid(Layout);
  Owned<TJoinInfo> joinInfo(Joins);
  TDataSet* dataSet = Browser->GetDataSet();
  const bool wasActive = dataSet->Active();
  if (joinInfo) {
    // The dataset keeps its sort and hint; only the joins are new.
    TDataSetLayout joins(nullptr, dataSet);
    joins.SetJoinInfo(joinInfo.release());
    dataSet->Close();
    joins.Apply(dataSet);
  }
  SetGridLayout(Browser, grid.release());
  dataSet->SetActive(wasActive);
}
