/*
 * Answers questions about datasets by sending events, with defaults for when nobody replies, and
 * joins several requests into one. The event functions fill a data record on the stack, send it to
 * the application or the dataset and return what the handlers left in it. The joining works on
 * copies: each copy is renumbered, then attached to a new AND root, and the whole is validated at
 * the end. A single counter passes through all copies, which keeps the parameter names distinct.
 */
#include "uiframework/input/data_utils.h"

#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_api_params.h"
#include "dblayer/requests/req_props.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_dataset.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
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

// Renames parameter n of Root's record and every limit that uses it. The
// name that answers is renamed: a parameter rebuilt after a table keeps its
// stored name as its alias, which answers before its own name.
void RenameParam(tRootReq* Root, tRecord* Params, int16_t N, const std::string& Name) {
  tRFDescr descr;
  GetRFDescr(Params, N, descr);
  // The old name must be read before the record changes, because the limits are found by it.
  const std::string old = Params->FieldName(N);
  descr.Name = Name;
  CanChangeReqParam(Root, old, &descr, kParamChange);
  // Without an alias the field's own name is what answers, so that one is replaced; otherwise the
  // alias changes and the full alias text is kept.
  if (Params->FieldAliasName(N).empty())
    Params->SetFieldSelfName(N, Name);
  else
    Params->SetAlias(N, Name, Params->FullFieldAliasName(N));
}

// The parameters of a copied request become "P<Number + 1>", ... . Each
// first gets a name no request uses, so that a parameter already called
// like another's new name is never merged with it.
void NumberParams(TObject* Copy, int& Number) {
  auto* root = dynamic_cast<tRootReq*>(Copy);
  // A request without parameters needs no renaming and leaves the count as it is.
  if (root == nullptr || root->ParamRec() == nullptr) return;
  auto* params = dynamic_cast<tRecord*>(root->ParamRec());
  Contract(params != nullptr, "CreateCompositeRequest: parameters of an unknown record");
  const int16_t count = params->FieldNum();
  // If a copy holds P2 and P1 in this order, renaming the first directly to P1 would give both the
  // same name. The detour through names starting with the character 1 avoids this.
  for (int16_t n = 1; n <= count; ++n) RenameParam(root, params, n, Format("\x01%d", n));
  // Number belongs to the caller and keeps counting: after a request with two parameters, the next
  // one with three gets P3, P4 and P5.
  for (int16_t n = 1; n <= count; ++n) RenameParam(root, params, n, Format("P%d", ++Number));
}

TObject* CompositeTable(TStrings* Requests, TDataSet* DataSet) {
  if (DataSet == nullptr) return GetReqProperty(Requests->GetObject(0)).Table;
  ComPtr<ITableSpec> spec;
  // The result is null when the dataset has no table spec or when its spec is not a TSubSchema.
  return TryGetDataSetTableSpec(DataSet, spec) ? dynamic_cast<TSubSchema*>(spec.get()) : nullptr;
}

}  // namespace

std::string GetStorageDir(const std::string& Kind, TCustomConnection* Connection) {
  TEvent_GetStorageDir data{Connection, Kind, {}};
  SendEvent(GetAppEventList(), kEvGetStorageDir, &data);
  // An empty Dir means that no handler answered, so a handler cannot choose an empty path as its
  // answer.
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

tRootReq* CreateCompositeRequest(TStrings* Requests, TDataSet* DataSet) {
  if (Requests == nullptr || Requests->Count() == 0) return nullptr;
  TObject* root = NewRootReq(CompositeTable(Requests, DataSet), rqAnd);
  try {
    int number = 0;
    for (int i = 0; i < Requests->Count(); ++i) {
      TObject* copy = CopyReq(Requests->GetObject(i));
      try {
        // Renaming must come before attaching, while the copy still has its parameters to itself;
        // afterwards equal names of two requests could no longer be told apart.
        NumberParams(copy, number);
      } catch (...) {
        // A copy that is not yet attached belongs to no tree, so it has to be freed here.
        FreeReqHandle(copy);
        throw;
      }
      // Frees both trees itself when it fails.
      AttachRequest(copy, root, rqAnd);
    }
    // Validation waits until every copy is attached, since it looks at the joined request as a
    // whole.
    ValidateRequest(root);
  } catch (...) {
    FreeReqHandle(root);
    throw;
  }
  return static_cast<tRootReq*>(root);
}

TInMemoryDataSet* CreateMemoryDataSet(TComponent* Owner) { return new TInMemoryDataSet(Owner); }
