/*
 * Answers application-wide questions about connections, datasets and data by sending events,
 * mostly through the application's event list. The asking functions fill an event record on the
 * stack, send it, some with a default handler, and read the answer from the same record, so
 * handlers must finish before the send returns. StartAppServices and StopAppServices are counted
 * and must be paired; between them gDataExistsEntry spares IsDataExists the lookup of its entry.
 */
#include "uiframework/datasets/app_services.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "descriptions/schema/ks_descr.h"
#include "uiframework/datasets/intf_accessors.h"

namespace {

int gStarts = 0;
// The application list's entry of kEvIsDataExists, kept current by
// hnd_EventListChange; nil while nobody listens.
TEventInfo* gDataExistsEntry = nullptr;

// A table by name for any object whose schema can be found.
void hnd_FindSubSchema(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_FindSubSchema*>(event.Data);
  TSchemaDef* schema = nullptr;
  // Without a schema Handled stays unset; with one it is set whatever the table lookup returns.
  if (!TryExtractSchemaDef(data->Obj, schema)) return;
  data->Table = schema->FindSubSchemaAddr(data->Name.substr(0, 255));
  event.Handled = true;
}

void hnd_EventListChange(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_EventListChange*>(event.Data);
  if (data->EventId == kEvIsDataExists) gDataExistsEntry = data->Info;
}

void DefaultCreateDataSet(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateDataSet*>(event.Data);
  // Held until it has its table, so a refused table name frees it.
  Owned<TDataSet> dataSet(
      GetIConnection(data->Connection)->CreateDataSet(data->Owner, data->FullAccessRights));
  SetTableName(dataSet.get(), data->TableName);
  data->DataSet = dataSet.release();
}

void DefaultGetDataBaseConnection(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetDataBaseConnection*>(event.Data);
  TConnectionsOpenArray all = GetDbConnections();
  // The first connection listed wins; with none, the field keeps what it held.
  if (!all.empty()) data->Connection = all.front();
}

void DefaultIsDataExists(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_IsDataExists*>(event.Data);
  if (auto* dataSet = As<TDataSet>(data->Component)) {
    // A closed dataset answers false before its records are counted.
    data->Result = dataSet->Active() && dataSet->RecordCount() > 0;
  } else if (auto* field = As<TField>(data->Component)) {
    data->Result = FieldDataExist(field);
  } else {
    data->Result = false;
  }
}

bool IsTextBlob(TFieldType type) {
  switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftWideString:
    case ftOraClob:
    case ftFixedWideChar:
    case ftWideMemo:
      return true;
    default:
      return false;
  }
}

}  // namespace

void StartAppServices() {
  // Only the step from 0 to 1 installs: after two starts one stop leaves the count at 1 and the
  // handlers in place, and the second removes them.
  if (gStarts++ != 0) return;
  InstallAppEventHandler(kEvFindSubSchema, ProcToEventHandler(&hnd_FindSubSchema));
  // Read once here, since the change handler installed next reports only later changes.
  gDataExistsEntry = GetEventInfo(GetAppEventList(), kEvIsDataExists);
  InstallAppEventHandler(kEvEventListChange, ProcToEventHandler(&hnd_EventListChange));
}

void StopAppServices() {
  // A stop without a start is ignored, so the count does not drop below 0.
  if (gStarts == 0 || --gStarts != 0) return;
  RemoveAppEventHandler(kEvEventListChange, ProcToEventHandler(&hnd_EventListChange));
  RemoveAppEventHandler(kEvFindSubSchema, ProcToEventHandler(&hnd_FindSubSchema));
  // Cleared last, when hnd_EventListChange can no longer fill it again.
  gDataExistsEntry = nullptr;
}

TDataSet* CreateDataSet(TCustomConnection* Connection, const std::string& TableName,
                        TComponent* Owner, bool FullAccessRights) {
  TEvent_CreateDataSet data{Connection, TableName, Owner, FullAccessRights, nullptr};
  SendEventEx(GetAppEventList(), kEvCreateDataSet, &data,
              ProcToEventHandler(&DefaultCreateDataSet));
  return data.DataSet;
}

TConnectionsOpenArray GetDbConnections() {
  TEvent_FindConnections data;
  SendEvent(GetAppEventList(), kEvFindConnections, &data);
  return data.Connections;
}

TCustomConnection* GetDataBaseConnection() {
  TEvent_GetDataBaseConnection data;
  SendEventEx(GetAppEventList(), kEvGetDataBaseConnection, &data,
              ProcToEventHandler(&DefaultGetDataBaseConnection));
  return data.Connection;
}

bool IsDataExists(TComponent* Component) {
  TEvent_IsDataExists data{Component, false};
  // Without a start the entry is unknown: ask the list itself.
  TEventInfo* entry =
      gStarts > 0 ? gDataExistsEntry : GetEventInfo(GetAppEventList(), kEvIsDataExists);
  SendEventDirectlyEx(entry, &data, ProcToEventHandler(&DefaultIsDataExists));
  return data.Result;
}

bool FieldDataExist(TField* Field) {
  // Outside blobs only null counts as no data, so a field holding blanks has data; a text blob of
  // blanks and line breaks has none.
  if (!IsBlobFieldType(Field->DataType())) return !Field->IsNull();
  if (IsTextBlob(Field->DataType())) {
    // The cast in the test below matters: Cyrillic bytes lie above 0x7F, and as signed char they
    // would be negative and compare below the blank.
    const std::string text = Field->AsString();
    // Trimming drops blanks and control characters alike.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) > ' '; });
  }
  auto* blob = As<TBlobField>(Field);
  return blob != nullptr && blob->BlobSize() > 0;
}

void SendRequeryDataSet(TDataSet* DataSet, const TComEventHandler& Callback) {
  SendEventEx(DataSet, kEvRequeryDataSet, nullptr, Callback);
}

void SendDataSetRequestChanged(TDataSet* DataSet) {
  SendEvent(DataSet, kEvDataSetRequestChanged, nullptr);
}
