// Waits for a data source to have a dataset and reports each dataset's
// arrival and departure.
#pragma once

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/delegate.h"

using TDataSetAppearanceCallBack = Delegate<void(TDataSet* ADataSet, bool ADataSetAppears)>;

class TDataSetExpectant : public TSBaseClass {
  KALO_CLASS(TDataSetExpectant, TSBaseClass)
 public:
  // Contract: an owner and a source. Frees itself when either ends. A
  // dataset the source already has is reported at once.
  TDataSetExpectant(TSBaseClass* Owner, TDataSetAppearanceCallBack Callback, TDataSource* Source);

 private:
  void hnd_SetDataSet(TComEvent& event);

  TDataSetAppearanceCallBack FCallback;
  TDataSource* FSource;
};
