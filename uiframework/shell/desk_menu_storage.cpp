// The three events are answered by the DB-bound services when they keep a
// storage; the framework's side only fills and reads the records.
#include "uiframework/shell/desk_menu_storage.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/guid_string.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/requests/dataset_table.h"
#include "uiframework/shell/enter_user_param.h"

bool IsDeskMenuStorageAvailable() {
  bool available = false;
  SendEvent(GetAppEventList(), kEvDeskMenuStorageAvailable, &available);
  return available;
}

bool GetDataFromStorage(TCustomConnection* Connection, TStorageFilter Filter, TStream*& Stream,
                        int32_t& ItemKind, std::string& FileName, std::string& Title) {
  FileName.clear();
  Title.clear();
  TEvent_DeskMenu_GetDataFromStorage data;
  data.Connection = Connection;
  data.Filter = Filter;
  SendEvent(GetAppEventList(), kEvDeskMenuGetDataFromStorage, &data);
  if (data.Failed == 1 || data.Stream == nullptr) return false;
  Stream = data.Stream;
  ItemKind = data.ItemKind;
  FileName = data.FileName;
  Title = data.Title;
  return true;
}

bool GetDataFromStorage(TCustomConnection* Connection, TStorageFilter Filter, TStream*& Stream) {
  int32_t kind = 0;
  std::string fileName, title;
  return GetDataFromStorage(Connection, Filter, Stream, kind, fileName, title);
}

bool SaveDataToStorage(TCustomConnection* Connection, TStorageFilter Filter, TStream* Stream) {
  TEvent_DeskMenu_SaveDataToStorage data;
  data.Connection = Connection;
  data.Filter = Filter;
  data.Stream = Stream;
  SendEvent(GetAppEventList(), kEvDeskMenuSaveDataToStorage, &data);
  return data.Failed != 1;
}

namespace {

void GiveWay(TCustomAction* FileAction, TCustomAction* StorageAction, const char* Caption) {
  if (FileAction == nullptr || StorageAction == nullptr) return;
  StorageAction->SetOnExecute(FileAction->OnExecute());
  StorageAction->SetCaption(Caption);
  FileAction->SetVisible(false);
}

}  // namespace

void SetupStorageActions(TCustomAction* LoadAction, TCustomAction* LoadFromStorageAction,
                         TCustomAction* SaveAction, TCustomAction* SaveToStorageAction) {
  if (IsDeskMenuStorageAvailable()) return;
  GiveWay(LoadAction, LoadFromStorageAction, "Загрузить");
  GiveWay(SaveAction, SaveToStorageAction, "Сохранить");
}

void ExecRequestForBrowser(TDataSet* BrowserDataSet, TObject* Request) {
  bool handedOver = false;
  try {
    ReSetRequest(Request);
    const tReqProperty prop = GetReqProperty(Request);
    if ((prop.Flags & rqfInvalid) != 0) throw EError(_SRequestDoesNotFitSchema);
    // The dataset's own answer or its table in its connection's schema;
    // neither raises the extraction error.
    TSubSchema* table = DataSetTableDescr(BrowserDataSet);
    if (table == nullptr) table = ExtractSubSchema(BrowserDataSet);
    if (static_cast<TObject*>(table) != prop.Table && !TransferToTable(Request, table))
      MessageBox(os::AnsiToOem(_SRequestFitsTablePartly), kMbKindError | kMbOk);
    ComPtr<IMeridDataSet> engineDataSet;
    if (TryGetIMeridDataSet(BrowserDataSet, engineDataSet)) {
      if (EnterUserParam(ConnectionOfDataSet(BrowserDataSet), prop.ParamRec)) {
        AddDataSetRequest(BrowserDataSet, kAppliedRequestPrefix + CreateGUIDString(), Request);
        handedOver = true;
        return;
      }
    }
  } catch (...) {
    if (!handedOver) FreeReqHandle(Request);
    throw;
  }
  FreeReqHandle(Request);
}
