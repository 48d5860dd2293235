/*
 * Keeps requests sorted by name and owns them, with a variant that fits each request to one
 * dataset. AddObject runs the virtual BeforeAddObject first, so the variant adapts a request
 * before the list holds it, and changes are reported through the virtual Changed.
 */
#include "uiframework/requests/request_list.h"

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/requests/dataset_table.h"
#include "uiframework/requests/request_helpers.h"

// ---- TRequestList ----

TRequestList::TRequestList() {
  SetSorted(true);
  SetOwnsObjects(true);
}

TRequestList::~TRequestList() { Clear(); }

void TRequestList::BeforeAddObject(const std::string& Name, TObject* Request) {
  if (Name.empty()) throw ERequestList(_SReqListNoName);
  if (Request == nullptr) throw ERequestList(Format(_SReqListNoRequest, Name.c_str()));
  if (dynamic_cast<TSBaseClass*>(Request) == nullptr) {
    throw ERequestList(Format(_SReqListBadType, Request->ClassName().c_str()));
  }
}

int TRequestList::AddObject(const std::string& Name, TObject* Request) {
  try {
    BeforeAddObject(Name, Request);
    int index = 0;
    // On a miss, Find leaves in index the place that keeps the names sorted.
    if (!Find(Name, index)) {
      InsertObject(index, Name, Request);
      return index;
    }
    TObject* old = GetObject(index);
    PutObject(index, Request);  // reports the change
    // The old request goes only after the slot holds the new one. Putting the same object again
    // must not free it, as the list still refers to it.
    if (old != Request && OwnsObjects()) FreeObject(old);
    return index;
  } catch (...) {
    if (OwnsObjects()) FreeObject(Request);
    throw;
  }
}

void TRequestList::Clear() {
  BeginUpdate();
  try {
    TStringList::Clear();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Changed();
}

void TRequestList::SetRequestByName(const std::string& Name, TObject* Request) {
  if (Request != nullptr) {
    AddObject(Name, Request);
    return;
  }
  int index = 0;
  if (Find(Name, index)) Delete(index);
}

void TRequestList::Changed() {
  if (UpdateCount() == 0) SendEvent(this, kEvRequestListChanged, nullptr);
}

// ---- TDataSetRequestList ----

TDataSetRequestList::TDataSetRequestList(TDataSet* DataSet) : dataSet_(DataSet) {}

TDataSetRequestList::~TDataSetRequestList() {
  // Clear reports a change; with the flag off, the dataset hears nothing from a list that is being
  // destroyed.
  notify_ = false;
  Clear();
}

void TDataSetRequestList::BeforeAddObject(const std::string& Name, TObject* Request) {
  TRequestList::BeforeAddObject(Name, Request);
  if (TSubSchema* table = DataSetTableDescr(dataSet_)) TransferToTable(Request, table);
  // Calls the helper directly, so ReSetRequest is not run here on the request as a whole.
  GetRequestHelper(Request)->SetRequestDetailDataSet(Request, dataSet_);
}

void TDataSetRequestList::Changed() {
  TRequestList::Changed();
  if (notify_ && dataSet_ != nullptr) SendDataSetRequestChanged(dataSet_);
}
