#include "app/cards/kalo_snils_validator.h"

#include "app/records/record_locks.h"
#include "app/workspace/workspace_slots.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/input/record_control.h"

namespace {

void AttachToController(TComEvent& Event) {
  new TKaloSNILSValidator(static_cast<TEvent_RecordController*>(Event.Data)->Controller);
}

const bool kRegistered = (RegisterEventSlot("TKaloSNILSValidator", &AttachToController), true);

}  // namespace

void TKaloSNILSValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  if (Field->FieldName() == "КодПрСтор" && !Field->IsNull() &&
      IsHostSideExportLocked(ConnectionOfDataSet(Field->DataSet()), Field->AsInteger())) {
    throw EAbortValidation(_SSNILSOfExportedHostSide, Field);
  }
  TGuestcoreSNILSValidator::DoValidateField(Field, Interactive, WholeRecord);
}
