// TLayoutTableDataSet: the table dataset of the test connection whose joins,
// sorts and layout state are kept by a TCustomDataSetLayout, as a database
// dataset keeps them: a change is announced and marked, and Rebuild reads
// the records again and reports the rebuild, which clears the marks.
// TLayoutSelectConnection makes datasets of this kind.
#pragma once

#include "core/bus/bus.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/sdataset_layout.h"

class TLayoutTableDataSet : public TDBTableDataSet {
  KALO_CLASS(TLayoutTableDataSet, TDBTableDataSet)
 public:
  explicit TLayoutTableDataSet(TComponent* AOwner = nullptr) : TDBTableDataSet(AOwner) {}

  TSDataSetLayoutStateSet GetState() override { return layout_->GetState(); }
  TJoinInfo* GetJoinInfo() override { return layout_->GetJoinInfo(); }
  TSortInfo* GetSortInfo() override { return layout_->GetSortInfo(); }
  void SetJoinInfo(TJoinInfo* Value) override { layout_->SetJoinInfo(Value); }
  void SetSortInfo(TSortInfo* Value) override { layout_->SetSortInfo(Value); }
  void ApplyNewInfo(TSDataSetLayoutState State) override { layout_->ApplyNewInfo(State); }
  // Times the dataset was rebuilt.
  int Rebuilds = 0;
  void Rebuild() override {
    ++Rebuilds;
    Requery();
    SendEvent(this, kEvDataSetRebuilt, nullptr);
  }

 private:
  ComPtr<TCustomDataSetLayout> layout_{new TCustomDataSetLayout(this)};
};

class TLayoutSelectConnection : public TDBSelectConnection {
  KALO_CLASS(TLayoutSelectConnection, TDBSelectConnection)
 public:
  using TDBSelectConnection::TDBSelectConnection;
  TDataSet* CreateDataSet(TComponent* Owner, bool) override {
    auto* ds = new TLayoutTableDataSet(Owner);
    ds->SetDBConnection(this);
    return ds;
  }
};
