// Opening a dataset at idle time, once its masters are up to date (and,
// when asked, once the user pauses), with a call back after the opening.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "core/idle/idle.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/delegate.h"

class TMasterDetailHandler;

using TDataSetOpenedEvent = Delegate<void(TDataSet* DataSet)>;

// Frees itself after the opening (after the call back) or when the owner
// or the dataset ends first; then it never calls back.
class TTableIdleOpenHandler : public TSBaseClass {
  KALO_CLASS(TTableIdleOpenHandler, TSBaseClass)
 public:
  TTableIdleOpenHandler(TComponent* Owner, TDataSet* DataSet, TDataSetOpenedEvent OnOpened,
                        bool WaitBackground, int32_t BackgroundDelay);
  ~TTableIdleOpenHandler() override;

 private:
  void IdlePass();
  void hnd_NeedUpdate(TComEvent& event);
  void hnd_AfterOpen(TComEvent& event);

  bool FWaitBackground;
  int32_t FBackgroundDelay;
  TIdleClient* FIdleClient;
  TDataSet* FDataSet;
  TMasterDetailHandler* FHandler = nullptr;  // self-clearing
  TDataSetOpenedEvent FOnOpened;
};

TTableIdleOpenHandler* IdleOpenTable(TComponent* Owner, TDataSet* DataSet,
                                     TDataSetOpenedEvent OnOpened, bool WaitBackground,
                                     int32_t BackgroundDelay);
