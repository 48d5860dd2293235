#include "app/sections/registry_prepost_closure.h"

#include "uiframework/input/record_control.h"

namespace {

// Validation is switched back on however the pre-post ends.
class TValidationOff {
 public:
  explicit TValidationOff(TDataSetRecordController* Controller) : controller_(Controller) {
    controller_->DisableValidation();
  }
  ~TValidationOff() { controller_->EnableValidation(); }
  TValidationOff(const TValidationOff&) = delete;
  TValidationOff& operator=(const TValidationOff&) = delete;

 private:
  TDataSetRecordController* controller_;
};

}  // namespace

void TRegistryPrepostClosure::Execute(TDataSet* DataSet) {
  TDataSetRecordController* controller = GetRecordController(DataSet);
  TValidationOff off(controller);
  controller->PrepostData(false);
}
