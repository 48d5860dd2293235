/*
 * Finds the schema or table behind an object by sending an event on the application list and
 * reading the answer from the record its handlers filled in. The Try functions report failure by
 * returning false, and their counterparts raise an exception instead. Table lookups bring a
 * default handler with each event, while schema lookups rely on the handler that
 * StartSchemaLookups installs, which falls back on the functions in gConnections. Whether a field
 * is closed is asked of the schema's own handlers.
 */
#include "descriptions/schema/ks_descr.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"

std::string DBStationName;

namespace {

bool gSecretFieldDefault = false;
TConnectionLookup gConnections;
int gLookupStarts = 0;

void DefaultExtractSubSchema(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSubSchema*>(event.Data);
  // An answer already in the record is kept; the object itself counts only while Table is still
  // empty.
  if (data->Table == nullptr) data->Table = As<TSubSchema>(data->Obj);
}

void DefaultFindSubSchema(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_FindSubSchema*>(event.Data);
  if (data->Table != nullptr) return;
  if (auto* table = As<TSubSchema>(data->Obj)) {
    if (table->Schema() != nullptr) data->Table = table->Schema()->FindSubSchemaAddr(data->Name);
  } else if (auto* schema = As<TSchemaDef>(data->Obj)) {
    data->Table = schema->FindSubSchemaAddr(data->Name);
  }
}

void hnd_ExtractSchemaDef(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSchemaDef*>(event.Data);
  // This answer stands unless a later handler or the connection lookup below replaces it.
  if (auto* table = As<TSubSchema>(data->Obj)) data->Schema = table->Schema();
  PassEvent(event);
  if (event.Handled) return;
  // The lookup below sends the same event again for the connection. Stopping here for a
  // connection, and refusing an object that is its own connection, keeps the handler from calling
  // itself without end.
  if (gConnections.IsConnection != nullptr && gConnections.IsConnection(data->Obj)) return;
  TObject* connection = nullptr;
  TSchemaDef* schema = nullptr;
  if (gConnections.TryExtractConnection != nullptr &&
      gConnections.TryExtractConnection(data->Obj, connection) && connection != data->Obj &&
      TryExtractSchemaDef(connection, schema)) {
    data->Schema = schema;
    event.Handled = true;
  } else {
    event.Handled = false;
  }
}

}  // namespace

bool TryExtractSchemaDef(TObject* obj, TSchemaDef*& schema) {
  TEvent_ExtractSchemaDef data{obj, nullptr};
  SendEvent(GetAppEventList(), kEvExtractSchemaDef, &data);
  // Success is judged by Schema and not by Handled, so a table's own schema counts even when no
  // connection was found.
  schema = data.Schema;
  return schema != nullptr;
}

TSchemaDef* ExtractSchemaDef(TObject* obj) {
  TSchemaDef* schema = nullptr;
  if (!TryExtractSchemaDef(obj, schema)) RaiseCantExtract("Не удалось извлечь схему данных.", obj);
  return schema;
}

bool TryExtractSubSchema(TObject* obj, TSubSchema*& table) {
  table = nullptr;
  if (obj == nullptr) return false;
  TEvent_ExtractSubSchema data{obj, nullptr};
  SendEventEx(GetAppEventList(), kEvExtractSubSchema, &data,
              ProcToEventHandler(&DefaultExtractSubSchema));
  table = data.Table;
  return table != nullptr;
}

TSubSchema* ExtractSubSchema(TObject* obj) {
  TSubSchema* table = nullptr;
  if (!TryExtractSubSchema(obj, table)) RaiseCantExtract("Не удалось извлечь подсхему.", obj);
  return table;
}

bool TryFindSubSchema(TObject* obj, const std::string& name, TSubSchema*& table) {
  TEvent_FindSubSchema data{obj, name, nullptr};
  SendEventEx(GetAppEventList(), kEvFindSubSchema, &data,
              ProcToEventHandler(&DefaultFindSubSchema));
  table = data.Table;
  return table != nullptr;
}

TSubSchema* FindSubSchema(TObject* obj, const std::string& name) {
  TSubSchema* table = nullptr;
  if (!TryFindSubSchema(obj, name, table)) {
    RaiseCantExtract(Format("Не удалось найти подсхему с именем %s.", name.c_str()), obj);
  }
  return table;
}

bool IsSecretField(TSchemaDef* schema, const std::string& tableName, const std::string& fieldName) {
  if (GetEventInfo(schema, kEvIsSecretField) == nullptr) return gSecretFieldDefault;
  // Once a handler exists the default is no longer consulted: Answer starts as false and changes
  // only if a handler sets it.
  TEvent_SchemaDef_IsSecretField data{tableName, fieldName, false};
  SendEvent(schema, kEvIsSecretField, &data);
  return data.Answer;
}

bool SecretFieldDefault() { return gSecretFieldDefault; }
void SetSecretFieldDefault(bool secret) { gSecretFieldDefault = secret; }

void CheckSecretField(TSchemaDef* schema, const std::string& tableName,
                      const std::string& fieldName) {
  if (!IsSecretField(schema, tableName, fieldName)) return;
  throw ELog(EError(Format("Запрещен доступ к полю %s.%s.", tableName.c_str(), fieldName.c_str())),
             1);
}

void SetConnectionLookup(const TConnectionLookup& lookup) { gConnections = lookup; }

void StartSchemaLookups() {
  if (gLookupStarts++ == 0) {
    InstallAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(&hnd_ExtractSchemaDef));
  }
}

void StopSchemaLookups() {
  // A stop without a matching start does nothing, so the count cannot fall below zero.
  if (gLookupStarts > 0 && --gLookupStarts == 0) {
    RemoveAppEventHandler(kEvExtractSchemaDef, ProcToEventHandler(&hnd_ExtractSchemaDef));
    DBStationName.clear();
  }
}
