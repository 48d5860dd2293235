/*
 * Keeps a running record of which parts of a dataset's layout are out of date, by listening to the
 * dataset's own events. A new join, a new sort or a changed request goes through ApplyNewInfo,
 * which sends an event on the dataset, and the handler of that event sets a bit in State_. The
 * bits gather until a rebuild clears them all or a requery clears the request bit alone.
 */
#include "uiframework/datasets/sdataset_layout.h"

#include "core/bus/bus.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/requests/merid_requests.h"

TCustomDataSetLayout::TCustomDataSetLayout(TDataSet* DataSet)
    : DataSet_(DataSet), Requests_(new TMeridRequests(DataSet)) {
  // The handlers are bound to a raw this, so each install here needs the matching removal in the
  // destructor, with the same event and method, while the dataset still exists.
  InstallEventHandler(DataSet_, kEvDataSetRequestChanged,
                      TComEventHandler::Bind<&TCustomDataSetLayout::hnd_RequestChanged>(this));
  InstallEventHandler(DataSet_, kEvDataSetLayoutChanged,
                      TComEventHandler::Bind<&TCustomDataSetLayout::hnd_LayoutChanged>(this));
  InstallEventHandler(DataSet_, kEvDataSetRebuilt,
                      TComEventHandler::Bind<&TCustomDataSetLayout::hnd_Rebuilt>(this));
  InstallEventHandler(DataSet_, kEvRequeryDataSet,
                      TComEventHandler::Bind<&TCustomDataSetLayout::hnd_Requery>(this));
}

TCustomDataSetLayout::~TCustomDataSetLayout() {
  RemoveEventHandler(DataSet_, kEvDataSetRequestChanged,
                     TComEventHandler::Bind<&TCustomDataSetLayout::hnd_RequestChanged>(this));
  RemoveEventHandler(DataSet_, kEvDataSetLayoutChanged,
                     TComEventHandler::Bind<&TCustomDataSetLayout::hnd_LayoutChanged>(this));
  RemoveEventHandler(DataSet_, kEvDataSetRebuilt,
                     TComEventHandler::Bind<&TCustomDataSetLayout::hnd_Rebuilt>(this));
  RemoveEventHandler(DataSet_, kEvRequeryDataSet,
                     TComEventHandler::Bind<&TCustomDataSetLayout::hnd_Requery>(this));
}

HRESULT TCustomDataSetLayout::QueryInterface(const TGUID& iid, void** out) {
  return QueryInterfaceOf<ISDataSetLayout>(this, iid, out);
}

ComPtr<IMeridRequests> TCustomDataSetLayout::GetIMeridRequests() {
  return ComPtr<IMeridRequests>(Requests_.get());
}

void TCustomDataSetLayout::SetJoinInfo(TJoinInfo* Value) {
  if (Value == JoinInfo_) return;
  TJoinInfo* old = JoinInfo_;
  // JoinInfo_ changes only after Replace returns, so a listener that calls GetJoinInfo during the
  // announcement still gets the old object, which is not yet freed.
  Replace(old, Value, dslsJoin);
  JoinInfo_ = Value;
}

void TCustomDataSetLayout::SetSortInfo(TSortInfo* Value) {
  if (Value == SortInfo_) return;
  TSortInfo* old = SortInfo_;
  Replace(old, Value, dslsSort);
  SortInfo_ = Value;
}

void TCustomDataSetLayout::Replace(TComponent* Old, TComponent* Value, TSDataSetLayoutState Item) {
  // Announced before anything is touched: if a listener throws, Old is still alive and Value still
  // has its former owner.
  ApplyNewInfo(Item);
  if (Old != nullptr) FreeObject(Old);
  if (Value == nullptr) return;
  // A component has one owner at a time, so Value leaves its former owner before the dataset takes
  // it.
  if (Value->Owner() != nullptr) Value->Owner()->RemoveComponent(Value);
  DataSet_->InsertComponent(Value);
}

void TCustomDataSetLayout::ApplyNewInfo(TSDataSetLayoutState Item) {
  TEvent_DataSetLayoutChanged data{Item};
  // The default is the layout's own handler too; adding a bit twice is
  // harmless, so the bus may run it from the chain and as the default.
  SendEventEx(DataSet_, kEvDataSetLayoutChanged, &data,
              TComEventHandler::Bind<&TCustomDataSetLayout::hnd_LayoutChanged>(this));
}

void TCustomDataSetLayout::hnd_LayoutChanged(TComEvent& Event) {
  // Bits accumulate: a join change followed by a sort change leaves both set.
  State_ |= LayoutStateBit(static_cast<TEvent_DataSetLayoutChanged*>(Event.Data)->Item);
}

void TCustomDataSetLayout::hnd_RequestChanged(TComEvent&) { ApplyNewInfo(dslsRequest); }

void TCustomDataSetLayout::hnd_Rebuilt(TComEvent&) { State_ = 0; }

void TCustomDataSetLayout::hnd_Requery(TComEvent& Event) {
  // The rest of the chain runs first, so an exception there leaves the request bit set. Pending
  // join and sort bits survive a requery, as only dslsRequest is masked out.
  PassEvent(Event);
  State_ &= static_cast<TSDataSetLayoutStateSet>(~LayoutStateBit(dslsRequest));
}
