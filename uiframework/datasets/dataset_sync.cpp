/*
 * Builds a request with one condition for the dataset's table, stores it under a fixed name and
 * makes the dataset read again. Both ways of positioning end in Apply and differ in the condition
 * and the name, so a request by record and one by key occupy separate entries.
 */
#include "uiframework/datasets/dataset_sync.h"

#include "descriptions/schema/schema_intf.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/datasets/request_text.h"

TDataSetSynchronizer::TDataSetSynchronizer(TDataSet* DataSet)
    : FDataSet(DataSet), FConnection(ConnectionOfDataSet(DataSet)) {}

void TDataSetSynchronizer::Apply(const std::string& Name, const std::string& Limits) {
  tRootReq* request = CreateRequest(FConnection, GetTableName(FDataSet), Limits);
  // The entry must be in the list before the dataset is requeried or opened, as that is when
  // requests are read.
  SetRequestEntry(GetIRequests(FDataSet)->GetRequests(), Name, request);
  if (FDataSet->Active()) {
    RequeryDataSet(FDataSet);
  } else {
    FDataSet->Open();
  }
}

void TDataSetSynchronizer::SyncByRecID(const std::string& RecId) {
  Apply(kSyncByRecIdRequest, GetSelectStr("", slEqual, RecId));
}

void TDataSetSynchronizer::SyncByKeyValue(const std::string& KeyField, const Variant& Value) {
  ComPtr<ITableSpec> table =
      GetTableSpecByName(GetIConnection(FConnection)->GetDBSchemaSpec().get(), GetTableName(FDataSet));
  // The key's data type is needed to write Value into the condition text.
  ComPtr<IDataTypeSpec> type = GetFieldSpecByName(table.get(), KeyField)->GetDataTypeSpec();
  Apply(kSyncByKeyRequest, GetSelectStr(KeyField, slEqual, type.get(), Value));
}
