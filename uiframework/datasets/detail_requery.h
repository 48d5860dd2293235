// Requery of a detail dataset when its masters moved: at once, or at an
// idle turn of the application (optionally once the user pauses).
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "core/idle/idle.h"
#include "platform/classes/dataset.h"

class IMeridDataSet;

// On the detail's do-update event, a detail with IMeridDataSet is
// requeried. Freed with the dataset.
class TDetailRequeryHandler : public TSBaseClass {
  KALO_CLASS(TDetailRequeryHandler, TSBaseClass)
 public:
  explicit TDetailRequeryHandler(TDataSet* DataSet);

 private:
  void hnd_DoUpdate(TComEvent& event);

  // Asked once: a dataset's interfaces do not change, and every move of a
  // master comes here. Nil without the interface; lives with the dataset.
  IMeridDataSet* FMeridDataSet = nullptr;
};

// The do-update event makes a requery pending on an idle client of the
// component's idle manager (held back while the connection runs an
// asynchronous request); a requery or opening by other means drops it.
// While pending the detail answers that it needs an update. The requery
// first removes the dataset's temporary requests. Freed with the dataset.
class TIdleDetailRequeryHandler : public TSBaseClass {
  KALO_CLASS(TIdleDetailRequeryHandler, TSBaseClass)
 public:
  TIdleDetailRequeryHandler(TComponent* Component, TDataSet* DataSet);
  ~TIdleDetailRequeryHandler() override;

  // Requery also while the detail is being edited.
  bool RequeryInEditState = false;
  // Wait for the user to be inactive BackgroundTime milliseconds, for 25
  // idle turns at most.
  bool UseBackgroundTime = false;
  int32_t BackgroundTime = 0;

  bool Pending() const { return FIdleClient->Enabled; }

 private:
  void IdleTurn();
  void hnd_DoUpdate(TComEvent& event);
  void hnd_NeedUpdate(TComEvent& event);
  void hnd_Drop(TComEvent& event);

  uint8_t FIdleCount = 0;
  TIdleClient* FIdleClient;
  TDataSet* FDataSet;
  bool FRequestsValidated = false;
};
