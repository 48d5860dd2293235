/*
 * Finds the connection, project identifier and address directory that belong to an object or
 * program. The first two are asked for by events: a record on the stack goes out, and handlers
 * fill it in before the send returns. The directory is found by searching the object's schema.
 */
#include "descriptions/common_db_utils.h"

#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/resources.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/coding.h"

bool TryExtractConnection(TObject* obj, TObject*& connection) {
  connection = nullptr;
  if (obj == nullptr) return false;
  // Connection starts as null, so no answer is told apart from a found one.
  tEvent_ExtractConnection rec{obj, nullptr};
  SendEvent(GetAppEventList(), kEvExtractConnection, &rec);
  connection = rec.Connection;
  return connection != nullptr;
}

TObject* ExtractConnection(TObject* obj) {
  TObject* connection = nullptr;
  if (!TryExtractConnection(obj, connection)) {
    RaiseCantExtract("Не удалось извлечь соединение с БД.", obj);
  }
  return connection;
}

namespace {

// Reads the marker of the main program: false when it has none.
bool ReadProjectMarker(uint16_t& id) {
  id = 0;
  std::string data;
  if (!FindModuleResource(kMainModule, RT_RCDATA, kProjectMarkerResource, &data)) return false;
  // The identifier takes bytes 38 and 39, so a shorter marker cannot be decoded.
  if (data.size() < kProjectMarkerSize) {
    throw ELog(EError("Ресурс идентификатора проекта программы повреждён."), 1);
  }
  id = DecodeFixed16(data.data() + kProjectIdOffset);
  return true;
}

void DefaultProjectId(void*, TComEvent& event) {
  uint16_t id = 0;
  // The result can be ignored: without a marker, id is set to 0.
  ReadProjectMarker(id);
  static_cast<tEvent_GetProjectId*>(event.Data)->Id = id;
}

}  // namespace

uint16_t GetProjectId() {
  tEvent_GetProjectId rec;
  SendEventEx(GetAppEventList(), kEvGetProjectId, &rec, ProcToEventHandler(&DefaultProjectId));
  return static_cast<uint16_t>(rec.Id);
}

bool HasProjectId() {
  uint16_t id = 0;
  return ReadProjectMarker(id);
}

bool GetNetAddrDir(TObject* obj, ComPtr<ITableSpec>& table, ComPtr<IFieldSpec>& keyField) {
  // Cleared before any test, so every false return leaves both outputs empty.
  table.Reset();
  keyField.Reset();
  ComPtr<IDBSchemaSpec> schema;
  ComPtr<IDomainSpec> domain;
  if (!TryExtractDBSchemaSpec(obj, schema) ||
      !schema->TryGetDomainSpecByName(kNetAddrName, domain)) {
    return false;
  }
  ComPtr<IDataTypeSpec> type = domain->GetDataTypeSpec();
  if (!type || type->GetTypeId() != indWord) return false;
  for (int i = 0; i < schema->GetTableSpecCount(); ++i) {
    ComPtr<ITableSpec> candidate = schema->GetTableSpec(i);
    ComPtr<IFieldSpec> key = candidate->GetPrimaryKey();
    ComPtr<IFieldSpec> addr;
    // A merely indexed address does not qualify; the unique index ensures that one address leads
    // to one record.
    if (key && candidate->TryGetFieldSpecByName(kNetAddrName, addr) &&
        addr->GetIndexType() == IndexType_Unique) {
      table = candidate;
      keyField = key;
      return true;
    }
  }
  return false;
}

bool GetNetAddrDir(TObject* obj, std::string& tableName, std::string& keyFieldName) {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> key;
  bool found = GetNetAddrDir(obj, table, key);
  // The pointers are null when nothing was found, so the names are read only on success.
  tableName = found ? table->GetName() : std::string();
  keyFieldName = found ? key->GetName() : std::string();
  return found;
}
