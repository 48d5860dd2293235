#include "uiframework/forms/requests/edit_requests.h"

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/component_state.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/requests/req_tree_form.h"
#include "uiframework/requests/dataset_table.h"

namespace {

constexpr char kDesignerRequestTitle[] = "Ограничение";

// The designer's working list: names and the copies it edits. The copies
// not handed to the dataset go with the list.
class tWorkingList {
 public:
  ~tWorkingList() {
    for (int i = 0; i < list_.Count(); ++i) FreeObject(list_.GetObject(i));
  }
  void Add(const std::string& Name, TObject* Request) { list_.AddObject(Name, Request); }
  TStringList* List() { return &list_; }
  // The request at Index, no longer freed with the list.
  TObject* Take(int Index) {
    TObject* request = list_.GetObject(Index);
    list_.PutObject(Index, nullptr);
    return request;
  }

 private:
  TStringList list_;
};

// A new root over the dataset's table at the user's level; the root keeps
// the application's global parameters.
tRootReq* NewDataSetRoot(TDataSet* DataSet) {
  tRootReq* root = NewRootReq(DataSetTableDescr(DataSet), rqAnd);
  SetReqRPL(root, static_cast<uint8_t>(UserAccessLevel));
  return root;
}

void AddCopyOrNew(tWorkingList& Work, TStringList* Requests, TDataSet* DataSet,
                  const std::string& Name) {
  const int index = Requests->IndexOf(Name);
  Work.Add(Name, index >= 0 ? CopyReq(Requests->GetObject(index)) : NewDataSetRoot(DataSet));
}

void FillWorkingList(tWorkingList& Work, TStringList* Requests, TDataSet* DataSet) {
  if ((DataSet->ComponentState() & csDesigning) != 0) {
    for (int i = 0; i < Requests->Count(); ++i) {
      const std::string name = Requests->Get(i);
      if (SameText(name, kUserRequestName) || SameText(name, kAdminRequestName)) continue;
      Work.Add(name, CopyReq(Requests->GetObject(i)));
    }
    if (Work.List()->Count() == 0) Work.Add(kDesignerRequestName, NewDataSetRoot(DataSet));
    return;
  }
  AddCopyOrNew(Work, Requests, DataSet, kUserRequestName);
  if (UserAccessLevel == 0) AddCopyOrNew(Work, Requests, DataSet, kAdminRequestName);
}

bool HasAllFields(TDataSet* DataSet, const std::vector<std::string>& Fields) {
  for (const std::string& name : Fields)
    if (DataSet->FindField(name) == nullptr) return false;
  return true;
}

// A master whose dataset lacks a field that a link to it needs must join
// it: its layout hears that its joins changed.
void NotifyMastersOfMissingFields(TDataSet* DataSet) {
  TMasterDetailHandler* handler = FindMasterDetailHandler(DataSet);
  if (handler == nullptr) return;
  for (TDataSource* source : handler->MasterSources()) {
    TDataSet* master = source->DataSet();
    if (master == nullptr) continue;
    for (TObject* owner : handler->OwnersOf(source)) {
      ComPtr<IMasterFields> fields;
      if (owner == nullptr || !Supports(owner, IMasterFields::IID, fields)) continue;
      if (HasAllFields(master, fields->GetMasterFields())) continue;
      ComPtr<ISDataSetLayout> layout;
      if (TryGetIDataSetLayout(master, layout)) layout->ApplyNewInfo(dslsJoin);
    }
  }
}

void StoreWorkingList(tWorkingList& Work, TStringList* Requests, TDataSet* DataSet) {
  Requests->BeginUpdate();
  try {
    for (int i = 0; i < Work.List()->Count(); ++i)
      Requests->AddObject(Work.List()->Get(i), Work.Take(i));
  } catch (...) {
    Requests->EndUpdate();
    SendDataSetRequestChanged(DataSet);
    throw;
  }
  Requests->EndUpdate();
  SendDataSetRequestChanged(DataSet);
}

void AnswerEditRequests(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_EditRequests*>(Event.Data);
  if (data == nullptr) return;
  Event.Handled = true;
  data->Changed = EditRequests(data->DataSet, data->LinkSources, data->Name);
}

}  // namespace

bool EditRequests(TDataSet* DataSet, const std::vector<TDataSource*>* LinkSources,
                  const std::string& Caption) {
  ComPtr<IDataSetWithConnection> intf;
  if (!TryGetIDataSetWithConnection(DataSet, intf)) return false;
  TStringList* requests = GetIRequests(DataSet)->GetRequests();
  tWorkingList work;
  FillWorkingList(work, requests, DataSet);
  if (!ExecListReqForm(work.List(), Caption, intf->GetDBConnection(), kDataSetRequestFlags,
                       DataSet, LinkSources != nullptr ? *LinkSources : tLinkSources{}))
    return false;
  StoreWorkingList(work, requests, DataSet);
  NotifyMastersOfMissingFields(DataSet);
  return true;
}

void InstallDataSetRequestsEditor(bool Install) {
  const TComEventHandler handler = ProcToEventHandler(&AnswerEditRequests);
  if (Install) {
    RegisterRequestTitle(kDesignerRequestName, kDesignerRequestTitle);
    InstallAppEventHandler(kEvEditRequests, handler);
  } else {
    RemoveAppEventHandler(kEvEditRequests, handler);
  }
}
