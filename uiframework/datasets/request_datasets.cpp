#include "uiframework/datasets/request_datasets.h"

#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"

namespace {

// Runs Fill on the dataset; an error frees it before it passes on.
template <class Fill>
TDataSet* Filled(TDataSet* DataSet, Fill fill) {
  Owned<TDataSet> owned(DataSet);
  fill(DataSet);
  return owned.release();
}

// Adds the request to the dataset's list under Name (a fresh one when
// empty); the request is freed when the list cannot take it.
void AddOwnedRequest(TDataSet* DataSet, TObject* Request, const std::string& Name = {}) {
  Owned<TObject> owned(Request);
  if (Name.empty()) {
    AddDataSetRequest(DataSet, Request);
  } else {
    AddDataSetRequest(DataSet, Name, Request);
  }
  owned.release();
}

// An open dataset of the table whose request list holds the request that
// Request() makes, limited to Fields when they are given.
template <class MakeRequest>
TDataSet* SelectWith(TCustomConnection* Connection, const std::string& TableName,
                     const std::vector<std::string>& Fields, MakeRequest Request) {
  return Filled(CreateTable(Connection, TableName), [&](TDataSet* ds) {
    AddOwnedRequest(ds, static_cast<TObject*>(Request()));
    if (!Fields.empty()) new TDSHFieldsFilter(ds, Fields);
    ds->Open();
  });
}

}  // namespace

TDataSet* CreateTable(TCustomConnection* Connection, const std::string& TableName) {
  return Filled(GetIConnection(Connection)->CreateDataSet(nullptr, false),
                [&](TDataSet* ds) { SetTableName(ds, TableName); });
}

TDataSet* OpenTable(TCustomConnection* Connection, const std::string& TableName) {
  return Filled(CreateTable(Connection, TableName), [](TDataSet* ds) { ds->Open(); });
}

TDataSet* OpenEmptyTable(TCustomConnection* Connection, const std::string& TableName) {
  return Filled(CreateTable(Connection, TableName),
                [](TDataSet* ds) { GetIDataSet(ds)->OpenEmpty(); });
}

TDataSet* SelectByReqStr(TCustomConnection* Connection, const std::string& TableName,
                         const std::string& Limits, const std::vector<std::string>& Fields) {
  return SelectWith(Connection, TableName, Fields,
                    [&] { return CreateRequest(Connection, TableName, Limits); });
}

namespace {

// A text longer than a text field holds: no record can have it as its
// value (and the condition could not carry it).
bool TooLongForField(TCustomConnection* Connection, const std::string& TableName,
                     const std::string& FieldName, const tReqValue& Value) {
  if (Value.kind != tReqValue::kShortString) return false;
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  ComPtr<IStringTypeSpec> text;
  return GetIConnection(Connection)->GetDBSchemaSpec()->TryGetTableSpecByName(TableName, table) &&
         table->TryGetFieldSpecByName(FieldName, field) &&
         Supports(field->GetDataTypeSpec().get(), IStringTypeSpec::IID, text) &&
         Value.text.size() > text->GetCharLength();
}

}  // namespace

TDataSet* SelectByFieldValue(TCustomConnection* Connection, const std::string& TableName,
                             const std::string& FieldName, const tReqValue& Value) {
  if (TooLongForField(Connection, TableName, FieldName, Value)) {
    return Filled(CreateTable(Connection, TableName), [](TDataSet* ds) { MakeEmpty(ds); });
  }
  return SelectWith(Connection, TableName, {}, [&] {
    TObject* schema = GetIConnection(Connection)->GetDBSchemaSpecObject();
    return CreateRootReq(schema, TableName, rqAnd,
                         nNewRequest(schema, nullptr, slEqual, TableName, FieldName, {Value}));
  });
}

bool CheckByReqStr(TCustomConnection* Connection, const std::string& TableName,
                   const std::string& Limits) {
  Owned<TDataSet> ds(CreateTable(Connection, TableName));
  AddOwnedRequest(ds.get(), CreateRequest(Connection, TableName, Limits));
  // Opened first: the default answer knows only an open dataset's records.
  ds->Open();
  return IsDataExists(ds.get());
}

TDataSet* SelectByRequest(TCustomConnection* Connection, const std::string& TableName,
                          tRootReq* Request) {
  return SelectWith(Connection, TableName, {},
                    [&] { return CopyReq(static_cast<TObject*>(Request)); });
}

TDataSet* SelectByRequest(TCustomConnection* Connection, const std::string& TableName,
                          const std::string& ResourceName,
                          const std::vector<TComponent*>& Components) {
  return SelectWith(Connection, TableName, {}, [&] {
    return LoadRequestFromRes(Connection, TableName, ResourceName, Components);
  });
}

namespace {

std::string EmptyLimits() { return GetSelectStr("", slEqual, std::string()); }

void ShowEmptied(TDataSet* DataSet) {
  if (DataSet->Active()) {
    GetIDataSet(DataSet)->Requery();
  } else {
    DataSet->Open();
  }
}

}  // namespace

void MakeEmpty(TDataSet* DataSet) {
  AddReqStr(DataSet, EmptyLimits());
  ShowEmptied(DataSet);
}

tRootReq* CreateEmptyRequest(TDataSet* DataSet) {
  ComPtr<IDataSetWithConnection> intf;
  if (!TryGetIDataSetWithConnection(DataSet, intf)) return nullptr;
  return CreateRequest(intf->GetDBConnection(), intf->GetTableName(), EmptyLimits());
}

void MakeEmpty(TDataSet* DataSet, tRootReq* Prepared) {
  // Emptying again finds its request in place: a dataset emptied for every
  // insert keeps one request instead of one more per insert.
  constexpr char kName[] = "MeridDBIntf.MakeEmpty";
  if (Prepared != nullptr && GetIRequests(DataSet)->GetRequests()->IndexOf(kName) < 0)
    AddOwnedRequest(DataSet, CopyReq(static_cast<TObject*>(Prepared)), kName);
  ShowEmptied(DataSet);
}
