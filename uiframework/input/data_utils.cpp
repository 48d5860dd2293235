#include "uiframework/input/data_utils.h"

#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"

namespace {

void DefaultServiceConnection(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetServiceDbConnection*>(event.Data);
  data->Connection = data->DataSet == nullptr
                         ? GetDataBaseConnection()
                         : GetIDataSetWithConnection(data->DataSet)->GetDBConnection();
}

void DefaultRequests(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetDataSetRequests*>(event.Data);
  TStringList* requests = GetIRequests(data->DataSet)->GetRequests();
  for (int i = 0; i < requests->Count(); ++i) data->List->push_back(requests->GetObject(i));
}

}  // namespace

std::string GetStorageDir(const std::string& Kind, TCustomConnection* Connection) {
  TEvent_GetStorageDir data{Connection, Kind, {}};
  SendEvent(GetAppEventList(), kEvGetStorageDir, &data);
  return data.Dir.empty() ? StartDirectory : data.Dir;
}

TCustomConnection* GetServiceDbConnection(TDataSet* DataSet) {
  TEvent_GetServiceDbConnection data{DataSet, nullptr};
  SendEventEx(GetAppEventList(), kEvGetServiceDbConnection, &data,
              ProcToEventHandler(&DefaultServiceConnection));
  return data.Connection;
}

std::vector<TObject*> GetDataSetRequests(TDataSet* DataSet) {
  std::vector<TObject*> list;
  TEvent_GetDataSetRequests data{DataSet, &list};
  SendEventEx(DataSet, kEvGetDataSetRequests, &data, ProcToEventHandler(&DefaultRequests));
  return list;
}
