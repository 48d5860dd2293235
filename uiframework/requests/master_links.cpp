/*
 * Collects the field names a dataset can offer, from its own table first and then from the tables
 * its layout joins, and makes limits out of them. The source filter and the limit maker use the
 * same name lookup, so a source the filter keeps yields a limit for the same type, size and List
 * while its dataset stays as it was. A missing source, dataset, schema or layout shortens the
 * result and does not raise.
 */
#include "uiframework/requests/master_links.h"

#include "dblayer/requests/req_const.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/qualified_name.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/requests/dataset_limits.h"

namespace {

// The names of Table's fields that pass the test, qualified by Alias when
// it is not empty.
void AddFieldsOf(ITableSpec* Table, const std::string& Alias, const TItemSet& Types, int Size,
                 std::vector<std::string>& Names) {
  for (int f = 0; f < Table->GetFieldSpecCount(); ++f) {
    ComPtr<IFieldSpec> field = Table->GetFieldSpec(f);
    if (!TestTypeField(field.get(), Types, Size)) continue;
    Names.push_back(Alias.empty() ? field->GetFieldName()
                                  : FormQualifiedNameString(Alias, field->GetFieldName()));
  }
}

// The joined table of a join item; none for a broken target or a table the
// schema does not know.
ComPtr<ITableSpec> JoinedTable(ITableSpec* Master, const tJoinItem* Item) {
  ComPtr<ITableSpec> table;
  ComPtr<IDBSchemaSpec> schema = Master->GetDBSchemaSpec();
  if (!schema) return table;
  try {
    const TQualifiedName target = StringToQualifiedName(Item->Target());
    // The alias part of the target alone is used; it is turned into the table name to look up. A
    // target without one leaves the table null.
    if (!target.Alias.empty()) schema->TryGetTableSpecByName(AliasToTableName(target.Alias), table);
  } catch (const EInvalidQualifiedName&) {
    table = nullptr;  // a broken join offers no fields
  }
  return table;
}

}  // namespace

std::vector<std::string> DataSetFieldNames(TObject* DataSet, const TItemSet& Types, int Size,
                                           bool TableOnly) {
  std::vector<std::string> names;
  ComPtr<ITableSpec> table;
  if (DataSet == nullptr || !TryGetDataSetTableSpec(DataSet, table)) return names;
  AddFieldsOf(table.get(), std::string(), Types, Size, names);
  if (TableOnly) return names;
  ComPtr<ISDataSetLayout> layout;
  TJoinInfo* joins = nullptr;
  if (Supports(DataSet, ISDataSetLayout::IID, layout)) joins = layout->GetJoinInfo();
  // Without a layout or join information an empty vector is walked, so just the table's own names
  // come back.
  for (tJoinItem* item : joins != nullptr ? joins->Items() : std::vector<tJoinItem*>()) {
    if (ComPtr<ITableSpec> joined = JoinedTable(table.get(), item))
      AddFieldsOf(joined.get(), item->Key(), Types, Size, names);
  }
  return names;
}

// A source without a dataset gives no names and drops out the same way as one with no matching
// field.
std::vector<TDataSource*> UsableMasters(const tLinkSources& Sources, DataType Type, int Size,
                                        bool List) {
  std::vector<TDataSource*> usable;
  const TItemSet types = ItemSetOf({Type});
  for (TDataSource* source : Sources)
    if (source != nullptr && !DataSetFieldNames(source->DataSet(), types, Size, List).empty())
      usable.push_back(source);
  return usable;
}

tLimit* NewMasterLimit(TDataSource* Source, TDataSet* Detail, DataType Type, int Size,
                       bool List, bool High) {
  if (Source == nullptr) return nullptr;
  const std::vector<std::string> fields =
      DataSetFieldNames(Source->DataSet(), ItemSetOf({Type}), Size, List);
  if (fields.empty()) return nullptr;
  const uint16_t flags = High ? lfHigh : 0;
  // front() is a field of the dataset's own table if one matches; a joined table's field is
  // reached only when List is false and the own table has none.
  if (List) return new tDataSetLimit(flags, fields.front(), Source, Detail);
  return new tDataSetValueLimit(flags, fields.front(), Source, Detail);
}
