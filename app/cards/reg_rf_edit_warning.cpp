#include "app/cards/reg_rf_edit_warning.h"

#include "app/cards/reg_rf_commands.h"
#include "app/records/record_locks.h"

TFHRegКАEditWarning::TFHRegКАEditWarning(tCommonViewEditForm* Form) : TFHRegEditWarning(Form) {
  UpdateWarning();
}

bool TFHRegКАEditWarning::IsLockedByUser() {
  return IsRegRFUserLocked(GetConnection(), RegRFKey(GetDataSet()));
}

bool TFHRegКАEditWarning::IsPassedToMinistry() {
  return IsRegRFExportLocked(GetConnection(), RegRFKey(GetDataSet()));
}
