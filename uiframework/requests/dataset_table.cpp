/*
 * Finds the table description or the connection for a dataset by asking the dataset first and then
 * falling back, to its connection's schema or to the caller's connection.
 */
#include "uiframework/requests/dataset_table.h"

#include "dblayer/requests/mdbapi.h"
#include "descriptions/schema/ks_descr.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"

TSubSchema* DataSetTableDescr(TObject* DataSet) {
  TSubSchema* table = nullptr;
  // Null input and a direct answer share this return: table is still null in the first case and
  // filled in the second.
  if (DataSet == nullptr || TryExtractSubSchema(DataSet, table)) return table;
  ComPtr<IDataSetWithConnection> ds;
  ComPtr<IMeridConnection> connection;
  if (!TryGetIDataSetWithConnection(DataSet, ds) ||
      !TryGetIConnection(ds->GetDBConnection(), connection)) {
    return nullptr;
  }
  return mdbapi::GetTableDescr(connection->GetDBSchemaSpecObject(), ds->GetTableName());
}

TCustomConnection* DataSetConnection(TObject* DataSet, TCustomConnection* Otherwise) {
  ComPtr<IDataSetWithConnection> named;
  if (TryGetIDataSetWithConnection(DataSet, named))
    if (TCustomConnection* own = named->GetDBConnection()) return own;
  return Otherwise;
}
