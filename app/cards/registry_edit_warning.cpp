#include "app/cards/registry_edit_warning.h"

#include "app/records/record_locks.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"

TFHRegistryEditWarning::TFHRegistryEditWarning(tCommonViewEditForm* Form)
    : TFHRegEditWarning(Form) {
  UpdateWarning();
}

int32_t TFHRegistryEditWarning::Key() {
  TField* key = GetDataSet()->FieldByName("КодРегистр");
  return key->IsNull() ? 0 : key->AsInteger();
}

bool TFHRegistryEditWarning::IsLockedByUser() {
  return IsRegistrationUserLocked(GetConnection(), Key());
}

bool TFHRegistryEditWarning::IsPassedToMinistry() {
  return IsRegistrationExportLocked(GetConnection(), Key());
}
