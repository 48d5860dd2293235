/*
 * Keeps a dataset's named requests in step with the table it is opened on. The before-open event
 * leads to the validation pass, which works through the same list that callers edit and the
 * composite request is built from.
 */
#include "uiframework/requests/merid_requests.h"

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/requests/dataset_table.h"
#include "uiframework/requests/request_helpers.h"
#include "uiframework/requests/request_list.h"

TMeridRequests::TMeridRequests(TDataSet* DataSet)
    : dataSet_(DataSet), list_(new TDataSetRequestList(DataSet)) {
  InstallEventHandler(dataSet_, kEvBeforeOpen,
                      TComEventHandler::Bind<&TMeridRequests::hnd_BeforeOpen>(this));
}

TMeridRequests::~TMeridRequests() {
  // The handler goes before the list is freed, since an event arriving later would walk freed
  // requests.
  RemoveEventHandler(dataSet_, kEvBeforeOpen,
                     TComEventHandler::Bind<&TMeridRequests::hnd_BeforeOpen>(this));
  FreeObject(list_);
}

HRESULT TMeridRequests::QueryInterface(const TGUID& iid, void** out) {
  return QueryInterfaceOf<IMeridRequests>(this, iid, out);
}

TStringList* TMeridRequests::GetRequests() { return list_; }

tRootReq* TMeridRequests::CreateCompositeRequest() {
  return ::CreateCompositeRequest(list_, dataSet_);
}

void TMeridRequests::ValidateRequests() {
  ComPtr<IDataSetWithConnection> ds;
  if (!TryGetIDataSetWithConnection(dataSet_, ds)) return;
  const std::string table = ds->GetTableName();
  // The name is compared with the last one alone: tables A, B, A run three passes. An empty name
  // at the start runs none.
  if (table == validatedTable_) return;
  TSubSchema* descr = DataSetTableDescr(dataSet_);
  for (int i = 0; i < list_->Count(); ++i) {
    TObject* request = list_->GetObject(i);
    if (descr != nullptr) TransferToTable(request, descr);
    GetRequestHelper(request)->SetRequestDetailDataSet(request, dataSet_);
    ValidateRequest(request);
  }
  // Stored after the loop, so a request that raises leaves the old name and the next opening tries
  // again.
  validatedTable_ = table;
}

void TMeridRequests::hnd_BeforeOpen(TComEvent&) { ValidateRequests(); }
