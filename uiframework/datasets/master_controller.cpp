#include "uiframework/datasets/master_controller.h"

#include <cassert>

#include "core/bus/bus.h"
#include "descriptions/components/object_attributes.h"
#include "platform/rtl/exception.h"
#include "uiframework/datasets/app_services.h"

TMasterController::TMasterController(TDataSet* DataSet) : FDataSet(DataSet) {
  InstallEventHandler(DataSet, kEvAfterOpen,
                      TComEventHandler::Bind<&TMasterController::hnd_AfterOpen>(this));
  InstallEventHandler(DataSet, kEvBeforeClose,
                      TComEventHandler::Bind<&TMasterController::hnd_BeforeClose>(this));
  if (DataSet->Active()) {
    FRecordCache.SaveRecord(DataSet);
    OpenStep();
  }
}

void TMasterController::UnLock(bool RecordChanged) {
  assert(FLockCount > 0);
  if (--FLockCount > 0) return;
  if (RecordChanged) {
    SendRecordChanged();
  } else {
    SendSelectionChanged();
  }
}

void TMasterController::SendMasterChanged() {
  TEvent_DataSet_Notify data{FDataSet};
  SendEvent(this, kEvMasterChanged, &data);
}

void TMasterController::SendRecordChanged() {
  FRecordCache.SaveRecord(FDataSet);
  TEvent_DataSet_Notify data{FDataSet};
  SendEvent(this, kEvMasterRecordChanged, &data);
  SendMasterChanged();
}

void TMasterController::SendSelectionChanged() {
  FRecordCache.SaveRecord(FDataSet);
  TEvent_DataSet_Notify data{FDataSet};
  SendEvent(this, kEvMasterSelectionChanged, &data);
  SendMasterChanged();
}

void TMasterController::SetupOpenHandlers(bool Install) {
  if (FOpenHandlers == Install) return;
  FOpenHandlers = Install;
  SetupEventHandler(FDataSet, kEvDataEvent,
                    TComEventHandler::Bind<&TMasterController::hnd_DataEvent>(this), Install);
  SetupEventHandler(FDataSet, kEvAfterPost,
                    TComEventHandler::Bind<&TMasterController::hnd_AfterPost>(this), Install);
  SetupEventHandler(FDataSet, kEvRequeryDataSet,
                    TComEventHandler::Bind<&TMasterController::hnd_Requery>(this), Install);
}

void TMasterController::OpenStep() {
  SetupOpenHandlers(true);
  SendRecordChanged();
}

void TMasterController::hnd_AfterOpen(TComEvent& event) {
  PassEvent(event);
  OpenStep();
}

void TMasterController::hnd_BeforeClose(TComEvent&) { SetupOpenHandlers(false); }

void TMasterController::hnd_DataEvent(TComEvent& event) {
  if (IsLocked() || FDataSet->ControlsDisabled()) return;
  auto* data = static_cast<TEvent_DataSet_DataEvent*>(event.Data);
  switch (data->Event) {
    case deFieldChange: {
      TEvent_MasterFieldChanged changed{reinterpret_cast<TField*>(data->Info)};
      SendEvent(this, kEvMasterFieldChanged, &changed);
      SendMasterChanged();
      break;
    }
    case deDataSetChange:
      if (FRecordCache.IsRecordChanged(FDataSet)) SendRecordChanged();
      break;
    case deDataSetScroll:
      SendRecordChanged();
      break;
    default:
      break;
  }
}

void TMasterController::hnd_AfterPost(TComEvent&) {
  if (!IsLocked()) SendSelectionChanged();
}

void TMasterController::hnd_Requery(TComEvent& event) {
  if (IsLocked()) return;
  Lock();
  try {
    PassEvent(event);
  } catch (...) {
    // The requery failed: the lock goes, the notices with it.
    --FLockCount;
    throw;
  }
  UnLock(false);
}

TMasterController* GetMasterController(TDataSet* DataSet) {
  TMasterController* controller = nullptr;
  if (TryGetMasterController(DataSet, controller)) return controller;
  controller = new TMasterController(DataSet);
  SetAttrAsObject(DataSet, kMasterControllerAttr, controller, true);
  return controller;
}

bool TryGetMasterController(TDataSet* DataSet, TMasterController*& Controller) {
  assert(DataSet != nullptr);
  TObject* attached = GetAttrAsObject(DataSet, kMasterControllerAttr);
  Controller = nullptr;
  if (attached == nullptr) return false;
  Controller = As<TMasterController>(attached);
  if (Controller == nullptr) throw EInvalidCast();
  return true;
}
