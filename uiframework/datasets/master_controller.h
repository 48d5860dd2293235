// The master controller of a dataset: it turns the dataset's data events
// into three notices (a field changed, the record changed, the selection
// changed), each followed by the summary notice that the master changed.
// A lock count holds the notices back during bulk work. One controller per
// dataset, kept in its attribute "B0DEVT1KU" and freed with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/record_cache.h"

inline constexpr char kMasterControllerAttr[] = "B0DEVT1KU";
// On the controller. Field changed: data TEvent_MasterFieldChanged; record
// changed, selection changed and the summary: data TEvent_DataSet_Notify.
inline constexpr std::string_view kEvMasterFieldChanged = "KYKTNCCXQ";
inline constexpr std::string_view kEvMasterRecordChanged = "26DJXI5XA";
inline constexpr std::string_view kEvMasterSelectionChanged = "EP6GCBY6";
inline constexpr std::string_view kEvMasterChanged = "FLMQUSDDQ";

struct TEvent_MasterFieldChanged {
  TField* Field = nullptr;
};

class TMasterController : public TSBaseClass {
  KALO_CLASS(TMasterController, TSBaseClass)
 public:
  // Follows the dataset's opening and closing; an open dataset's record is
  // cached and announced at once.
  explicit TMasterController(TDataSet* DataSet);

  TDataSet* DataSet() const { return FDataSet; }
  void Lock() { ++FLockCount; }
  // The last unlock sends record-changed (RecordChanged) or
  // selection-changed. Contract: locked.
  void UnLock(bool RecordChanged);
  bool IsLocked() const { return FLockCount > 0; }

  void SendRecordChanged();
  void SendSelectionChanged();

 private:
  void OpenStep();
  void SetupOpenHandlers(bool Install);
  void SendMasterChanged();
  void hnd_AfterOpen(TComEvent& event);
  void hnd_BeforeClose(TComEvent& event);
  void hnd_DataEvent(TComEvent& event);
  void hnd_AfterPost(TComEvent& event);
  void hnd_Requery(TComEvent& event);

  TDataSet* FDataSet;
  TRecordCache FRecordCache;
  int32_t FLockCount = 0;
  bool FOpenHandlers = false;
};

// The attached controller, made and attached on first use.
TMasterController* GetMasterController(TDataSet* DataSet);
// False when none is attached. Contract: a dataset.
bool TryGetMasterController(TDataSet* DataSet, TMasterController*& Controller);
