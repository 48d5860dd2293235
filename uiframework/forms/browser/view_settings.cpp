/*
 * Converts a grid description into editable lists of field paths and back. Storing runs in a fixed
 * order: joins first, then the sort fields, then the layout's columns, because a stored field name
 * refers to the join it is reached through.
 */
#include "uiframework/forms/browser/view_settings.h"

#include <set>
#include <string>

#include "uiframework/forms/browser/stored_fields.h"
#include "uiframework/forms/browser/view_settings_joins.h"
#include "uiframework/forms/grids/grid_info.h"
#include "uiframework/forms/grids/grid_layout.h"

namespace {

// Appends Path unless its key is listed already.
void AddOnce(std::vector<tFieldPath>& List, std::set<std::string>& Keys, tFieldPath Path) {
  if (Keys.insert(FieldKey(Path)).second) List.push_back(std::move(Path));
}

}  // namespace

TViewSettingsLists ReadViewSettings(const TGridInfo& Info) {
  TViewSettingsLists lists;
  std::set<std::string> keys;
  if (TColumnInfo* columns = Info.Layout() != nullptr ? Info.Layout()->Columns() : nullptr) {
    for (const TColumnItem* item : columns->Items()) {
      tFieldPath path = StoredFieldToPath(Info.TableSpec(), item->Field(), Info.JoinInfo());
      path.Caption = item->Caption();
      path.Alignment = item->Alignment();
      AddOnce(lists.Columns, keys, std::move(path));
    }
  }
  // Duplicates are looked for within one list only, so a field may be both a column and a sort
  // field.
  keys.clear();
  if (const TSortInfo* sorts = Info.SortInfo()) {
    for (const tSortItem* item : sorts->Items()) {
      tFieldPath path = StoredFieldToPath(Info.TableSpec(), item->Field(), Info.JoinInfo());
      path.Order = item->Order();
      AddOnce(lists.Sorts, keys, std::move(path));
    }
  }
  return lists;
}

void StoreViewSettings(TGridInfo& Info, TObject* DataSet, const TViewSettingsLists& Lists) {
  // The copy is taken from the old joins, so it must come before SetJoinInfo replaces them. It may
  // be null; StoreFieldPath then creates the joins through the reference when a path first needs
  // one.
  TJoinInfo* joins = CopyDataSetJoins(DataSet, Info.JoinInfo());
  Info.SetJoinInfo(joins);
  std::vector<std::string> fields;
  // The description owns the joins made so far, also when a path fails.
  try {
    // Every path is converted before the layout is touched, so a failure here leaves the old
    // columns in place. fields[i] belongs to Lists.Columns[i].
    for (const tFieldPath& path : Lists.Columns) fields.push_back(StoreFieldPath(path, joins));
    Info.SetSortInfo(CreateSortInfo(Lists.Sorts, joins));
  } catch (...) {
    Info.SetJoinInfo(joins);
    throw;
  }
  Info.SetJoinInfo(joins);
  TColumnInfo* columns = Info.Layout()->Columns();
  if (columns == nullptr) {
    columns = new TColumnInfo(Info.Layout());
    columns->SetName("Columns");
  }
  for (TColumnItem* item : columns->Items()) FreeObject(item);
  for (size_t i = 0; i < Lists.Columns.size(); ++i) {
    const tFieldPath& path = Lists.Columns[i];
    auto* item = new TColumnItem(columns);
    item->SetName("Item" + std::to_string(i + 1));
    item->SetField(fields[i]);
    item->SetAlignment(path.Alignment);
    // A caption equal to the default title is not stored, so only a differing one is kept in the
    // layout.
    if (path.Caption != DefaultFieldTitle(path)) item->SetCaption(path.Caption);
  }
}
