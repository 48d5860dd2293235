// TCustomDataSetLayout: what a dataset is built from (its named request
// list, its joins and its sorts) and which of the three changed since it was
// last built. A dataset that implements ISDataSetLayout creates one and
// answers the interface through it; the table browser and the data services
// change joins and sorts through the interface and rebuild the dataset when
// the state says so.
//
// The state follows the dataset's events: an announced change
// (kEvDataSetLayoutChanged) adds its part, a changed request
// (kEvDataSetRequestChanged) is announced as dslsRequest, a requery
// (kEvRequeryDataSet) clears dslsRequest once the requery has run, and a
// rebuild or an opening with the layout (kEvDataSetRebuilt) clears all.
#pragma once

#include <string_view>

#include "core/bus/sbase_class.h"
#include "uiframework/datasets/merid_db_intf.h"

class TDataSet;
class TMeridRequests;

// On the dataset: a part of its layout changed (data:
// TEvent_DataSetLayoutChanged; default: the layout adds Item to its state).
// A listener that marks it handled takes the change over and the state
// stays as it was.
inline constexpr std::string_view kEvDataSetLayoutChanged = "15M9W49UI";
struct TEvent_DataSetLayoutChanged {
  TSDataSetLayoutState Item;
};

class TCustomDataSetLayout : public TInterfacedSBaseClass, public ISDataSetLayout {
  KALO_CLASS(TCustomDataSetLayout, TInterfacedSBaseClass)
 public:
  // Reference-counted: the dataset holds it through a ComPtr and must
  // outlive it (release it in the dataset's destructor).
  explicit TCustomDataSetLayout(TDataSet* DataSet);
  ~TCustomDataSetLayout() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override;

  TSDataSetLayoutStateSet GetState() override { return State_; }
  ComPtr<IMeridRequests> GetIMeridRequests() override;
  TJoinInfo* GetJoinInfo() override { return JoinInfo_; }
  TSortInfo* GetSortInfo() override { return SortInfo_; }
  // Nothing for the object already held. Otherwise the change is announced,
  // the old object freed and the new one (nil allowed) owned by the dataset.
  void SetJoinInfo(TJoinInfo* Value) override;
  void SetSortInfo(TSortInfo* Value) override;
  // Sends kEvDataSetLayoutChanged on the dataset with Item.
  void ApplyNewInfo(TSDataSetLayoutState Item) override;

  TDataSet* DataSet() const { return DataSet_; }

 private:
  // Frees Old (unless nil) after announcing Item, and gives Value to the
  // dataset.
  void Replace(TComponent* Old, TComponent* Value, TSDataSetLayoutState Item);
  void hnd_LayoutChanged(TComEvent& Event);
  void hnd_RequestChanged(TComEvent& Event);
  void hnd_Rebuilt(TComEvent& Event);
  void hnd_Requery(TComEvent& Event);

  TDataSet* DataSet_;
  ComPtr<TMeridRequests> Requests_;
  TJoinInfo* JoinInfo_ = nullptr;
  TSortInfo* SortInfo_ = nullptr;
  TSDataSetLayoutStateSet State_ = 0;
};
