/*
 * Builds a column layout in one pass over the table's field specs, skipping hidden and binary
 * fields, and hands it to the caller.
 */
#include "uiframework/forms/browser/default_grid_layout.h"

#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/grids/grid_layout.h"

TGridLayout* GetDefaultGridLayout(TCustomConnection* Connection, const std::string& TableName,
                                  bool FocusMeanField) {
  // Held by an owner until the final release, so a throw in the schema look-up frees the
  // half-built layout.
  Owned<TGridLayout> layout(TGridLayout::CreateEmpty(nullptr));
  layout->SetFocusedColumn(0);
  ComPtr<IDBSchemaSpec> schema = GetIConnection(Connection)->GetDBSchemaSpec();
  ComPtr<ITableSpec> table = GetTableSpecByName(schema.get(), TableName);
  TColumnInfo* columns = layout->Columns();
  for (int i = 0; i < table->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> field = table->GetFieldSpec(i);
    if (!field->GetShowInGrid() || field->GetDataTypeSpec()->GetTypeId() == indBinary) continue;
    // Counted before the item is added, this is the new item's index: with two columns present,
    // the third gets 2.
    const int before = static_cast<int>(columns->Items().size());
    auto* item = new TColumnItem(columns);
    item->SetName("Item" + std::to_string(columns->ComponentCount()));
    item->SetField(field->GetFieldName());
    item->SetCaption(field->GetDescription(false));
    item->SetAlignment(caUndefined);
    if (FocusMeanField && field->GetIsMean()) {
      layout->SetFocusedColumn(before);
      // Clearing the flag lets the first meaningful field win.
      FocusMeanField = false;
    }
  }
  return layout.release();
}
