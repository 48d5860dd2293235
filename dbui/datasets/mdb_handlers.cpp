#include "dbui/datasets/mdb_handlers.h"

#include <filesystem>
#include <iostream>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/persistent.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/tarq_utils.h"

namespace {

int gInstalls = 0;
int gCreateDataSetInstalls = 0;

// The application list's entries, per thread like the list itself.
thread_local TEventInfo* tExtractEntry = nullptr;
thread_local TEventInfo* tExecEntry = nullptr;
thread_local TEventInfo* tPrepareEntry = nullptr;

TEventInfo** EntryOf(std::string_view id) {
  if (id == kEvExtractMeridDBConnection) return &tExtractEntry;
  if (id == kEvExecDataChange) return &tExecEntry;
  if (id == kEvAppPrepareDataChange) return &tPrepareEntry;
  return nullptr;
}

void hnd_EventListChange(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_EventListChange*>(event.Data);
  if (TEventInfo** entry = EntryOf(data->EventId)) *entry = data->Info;
}

void DefaultExtract(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractMeridDBConnection*>(event.Data);
  if (auto* connection = As<TMeridDB_Connection>(data->Object)) {
    data->Connection = connection;
    return;
  }
  if (auto* record = As<TMeridDB_Record>(data->Object)) {
    data->Connection = As<TMeridDB_Connection>(record->GetDbConnection());
    return;
  }
  TDataSet* dataSet = nullptr;
  if (auto* engine = As<TMeridDB_DataSet>(data->Object)) {
    data->Connection = engine->Connection();
  } else if (TryExtractDataSet(data->Object, dataSet)) {
    if (auto* found = As<TMeridDB_DataSet>(dataSet)) data->Connection = found->Connection();
    if (auto* found = As<TMeridDB_Record>(dataSet)) {
      data->Connection = As<TMeridDB_Connection>(found->GetDbConnection());
    }
  }
}

void hnd_ExtractSchemaDef(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSchemaDef*>(event.Data);
  TMeridDB_Connection* connection = nullptr;
  if (TryExtracTMeridDB_Connection(data->Obj, connection) && connection->DBMS() != nullptr) {
    data->Schema = connection->DBMS()->Schema();
  }
}

void hnd_FindConnections(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_FindConnections*>(event.Data);
  if (const auto* all = GetConnections()) {
    for (TMeridDB_Connection* c : *all) data->Connections.push_back(c);
  }
}

void hnd_ExecDataChange(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  auto* table = As<TMeridDB_Table>(data->DataSet);
  if (table == nullptr) return;
  table->ExecDataChangeCommand(data->Operation);
  event.Handled = true;
}

void hnd_CreateDataSet(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateDataSet*>(event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  if (connection == nullptr || connection->DBMS() == nullptr ||
      connection->DBMS()->Schema()->FindSubSchemaAddr(data->TableName) == nullptr) {
    return;
  }
  Owned<TDataSet> table(connection->CreateDataSet(data->Owner, data->FullAccessRights));
  static_cast<TMeridDB_Table*>(table.get())->SetTableName(data->TableName);
  data->DataSet = table.release();
  event.Handled = true;
}

void hnd_ExtractRec(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_ExtractRec*>(event.Data);
  auto* field = As<TField>(data->Object);
  auto* dataSet = field != nullptr ? As<TMeridDB_BaseDataSet>(field->DataSet()) : nullptr;
  if (dataSet == nullptr) return;
  data->Record = dataSet->GetDBRecord();
  event.Handled = true;
}

TMeridDB_Table* TableOf(TObject* object) {
  if (auto* source = As<TDataSource>(object)) return As<TMeridDB_Table>(source->DataSet());
  return As<TMeridDB_Table>(object);
}

void hnd_ExtractSubSchema(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSubSchema*>(event.Data);
  TMeridDB_Table* table = TableOf(data->Obj);
  if (table == nullptr || table->TableName().empty() || table->Connection() == nullptr ||
      table->Connection()->DBMS() == nullptr) {
    return;
  }
  data->Table = table->Connection()->DBMS()->Schema()->FindSubSchemaAddr(table->TableName());
}

void hnd_GetListValue(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_GetListValue*>(event.Data);
  auto* table = As<TMeridDB_Table>(data->DataSet);
  if (table == nullptr || table->Selection() == nullptr) return;
  data->Result = mdbapi::DBTableToRel(table->Selection());
}

bool TableHasData(TMeridDB_Table* Table) {
  Table->PrepareInternalRequests();
  TSubd* db = Table->Connection()->DBMS();
  Owned<tTable> all(db->GetSubTable(Table->TableName()));
  auto* selection = As<tTabSelect>(all.get());
  if (selection == nullptr) return false;
  TObject* composite = Table->CreateCompositeRequest();
  if (composite == nullptr) return selection->tItemNum() > 0;
  try {
    ExecRequest(composite, selection, Table->GetFullAccessRights());
  } catch (...) {
    FreeReqHandle(composite);
    throw;
  }
  FreeReqHandle(composite);
  return selection->tItemNum() > 0;
}

void hnd_IsDataExists(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_IsDataExists*>(event.Data);
  auto* table = As<TMeridDB_Table>(data->Component);
  if (table == nullptr || table->Active()) return;
  data->Result = TableHasData(table);
  event.Handled = true;
}

void hnd_GetStorageDir(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetStorageDir*>(event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  if (connection == nullptr) connection = GetMainDataBaseConnection();
  if (connection == nullptr || connection->DBMS() == nullptr) return;
  // The stored folder may end in a delimiter or more.
  std::string folder = connection->DBMS()->Schema()->GetDataBasePath();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += '/';
  const std::string kind = folder + data->Kind;
  std::error_code error;
  data->Dir = !data->Kind.empty() && std::filesystem::is_directory(kind, error) ? kind : folder;
}

void ReportUnreleasedDataSets() {
  const int count = UnreleasedDataSetCount();
  if (count <= 0) return;
  const std::string text = Format(_SUnreleasedDataSets, count);
  if (MessageBoxWindowProc == nullptr) {
    std::cout << os::Cp1251ToUtf8(text) << std::endl;
  } else {
    MessageBox(os::AnsiToOem(text), kMbKindInformation | kMbOk);
  }
}

struct Handler {
  std::string_view Id;
  TEventProc Proc;
};

// In the order the library installs them; the storage folder's answer,
// a unit of its own, last.
const Handler kHandlers[] = {
    {kEvEventListChange, &hnd_EventListChange},   {kEvExtractRec, &hnd_ExtractRec},
    {kEvExecDataChange, &hnd_ExecDataChange},     {kEvExtractSchemaDef, &hnd_ExtractSchemaDef},
    {kEvExtractSubSchema, &hnd_ExtractSubSchema}, {kEvFindConnections, &hnd_FindConnections},
    {kEvGetListValue, &hnd_GetListValue},         {kEvIsDataExists, &hnd_IsDataExists},
    {kEvGetStorageDir, &hnd_GetStorageDir},
};

}  // namespace

void SetupKestarCreateDataSetHandler(bool Install) {
  if (Install ? gCreateDataSetInstalls++ != 0
              : (gCreateDataSetInstalls == 0 || --gCreateDataSetInstalls != 0))
    return;
  SetupAppEventHandler(kEvCreateDataSet, ProcToEventHandler(&hnd_CreateDataSet), Install);
}

void SetupMDBVCLHandlers(bool Install) {
  if (Install ? gInstalls++ != 0 : --gInstalls != 0) return;
  if (Install) {
    tExtractEntry = GetEventInfo(GetAppEventList(), kEvExtractMeridDBConnection);
    tExecEntry = GetEventInfo(GetAppEventList(), kEvExecDataChange);
    tPrepareEntry = GetEventInfo(GetAppEventList(), kEvAppPrepareDataChange);
    for (const Handler& h : kHandlers) InstallAppEventHandler(h.Id, ProcToEventHandler(h.Proc));
    // Forms name them.
    RegisterClasses({TMeridDB_Connection::StaticClass(), TMeridDB_Table::StaticClass()});
    return;
  }
  for (auto it = std::rbegin(kHandlers); it != std::rend(kHandlers); ++it) {
    RemoveAppEventHandler(it->Id, ProcToEventHandler(it->Proc));
  }
  tExtractEntry = tExecEntry = tPrepareEntry = nullptr;
  ReportUnreleasedDataSets();
}

void SendAppDataChangeEvent(std::string_view Id, void* Data) {
  TEventInfo** entry = EntryOf(Id);
  // Without the handlers the entries are not kept: ask the list itself.
  TEventInfo* info = gInstalls > 0 ? *entry : GetEventInfo(GetAppEventList(), Id);
  SendEventDirectly(info, Data);
}

bool TryExtracTMeridDB_Connection(TObject* Object, TMeridDB_Connection*& Connection) {
  Connection = nullptr;
  if (Object == nullptr) return false;
  TEvent_ExtractMeridDBConnection data{Object, nullptr};
  TEventInfo* info =
      gInstalls > 0 ? tExtractEntry : GetEventInfo(GetAppEventList(), kEvExtractMeridDBConnection);
  SendEventDirectlyEx(info, &data, ProcToEventHandler(&DefaultExtract));
  Connection = data.Connection;
  return Connection != nullptr;
}

TMeridDB_Connection* ExtracTMeridDB_Connection(TObject* Object) {
  TMeridDB_Connection* connection = nullptr;
  if (!TryExtracTMeridDB_Connection(Object, connection)) {
    RaiseCantExtract(_SCantExtractConnection, Object);
  }
  return connection;
}
