#include "app/sections/registry_prepost_closure.h"

#include "uiframework/input/record_control.h"

void TRegistryPrepostClosure::Execute(TDataSet* DataSet) {
  TDataSetRecordController* controller = GetRecordController(DataSet);
  TValidationPause pause(controller);
  controller->PrepostData(false);
}
