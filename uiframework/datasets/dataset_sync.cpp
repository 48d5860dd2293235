#include "uiframework/datasets/dataset_sync.h"

#include "descriptions/schema/schema_intf.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_text.h"

namespace {

// One equal-condition on the field in the text form of its DB type.
std::string EqualLimit(DataType Type, const std::string& Field, const Variant& Value) {
  switch (Type & 0x7F) {
    case indBoolean:
      return GetSelectStr(Field, slEqual, Value.ToBoolean());
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
      return GetSelectStr(Field, slEqual, static_cast<int32_t>(Value.ToInt64()));
    case indComp:
    case indLargeInt:
      return GetSelectStrByLargeInt(Field, slEqual, Value.ToInt64());
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
      return GetSelectStrByFloat(Field, slEqual, Value.ToDouble());
    case indDate:
      return GetSelectStrByDateTime(Field, slEqual, Value.ToDouble());
    case indTime:
      return GetSelectStrByTimeOfDay(Field, slEqual, Value.ToDouble());
    default:
      return GetSelectStr(Field, slEqual, VarToStr(Value));
  }
}

}  // namespace

TDataSetSynchronizer::TDataSetSynchronizer(TDataSet* DataSet)
    : FDataSet(DataSet), FConnection(ConnectionOfDataSet(DataSet)) {}

void TDataSetSynchronizer::Apply(const std::string& Name, const std::string& Limits) {
  tRootReq* request = CreateRequest(FConnection, GetTableName(FDataSet), Limits);
  TStringList* list = GetIRequests(FDataSet)->GetRequests();
  for (int i = list->IndexOf(Name); i >= 0; i = list->IndexOf(Name)) {
    TObject* old = list->GetObject(i);
    list->Delete(i);
    if (!list->OwnsObjects()) FreeObject(old);
  }
  list->AddObject(Name, request);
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
  const DataType type = GetFieldSpecByName(table.get(), KeyField)->GetDataTypeSpec()->GetTypeId();
  Apply(kSyncByKeyRequest, EqualLimit(type, KeyField, Value));
}
