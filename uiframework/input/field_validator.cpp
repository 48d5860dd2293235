/*
 * Checks field values for a record controller and reports bad ones as EAbortValidation. An
 * application handler gives each prepared controller two validators, which hook themselves to its
 * field and record events. Both events end in the virtual DoValidateField: directly for a single
 * field, or through a loop over the writable fields for a whole record. A field error may become a
 * hint and let the user go on, while a record error is shown in a box and passes on.
 */
#include "uiframework/input/field_validator.h"

#include <optional>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/records/int_record.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/hint_message.h"

namespace {

struct TIntegerLimits {
  int32_t Low;
  int32_t High;
};

// One bound of a record field in its stored form, read as an integer.
int32_t RecordBound(tIARecord* Record, int16_t FieldNo, bool High) {
  // The buffer takes the bound in the field's stored form, so it needs the field's record length;
  // the field type then tells how to decode it.
  std::string stored(Record->FieldLen(FieldNo), '\0');
  if (High) {
    Record->GetFieldHigh(FieldNo, stored.data());
  } else {
    Record->GetFieldLow(FieldNo, stored.data());
  }
  Variant value;
  mdb_value_as_variant(stored.data(), Record->FieldType(FieldNo), static_cast<int>(stored.size()),
                       value);
  return value.ToInteger();
}

// The schema's range field decides when the field has a subschema field;
// only a field without one falls back to the bounds of its record field,
// which count when either is not 0.
std::optional<TIntegerLimits> FindIntegerLimits(TField* Field) {
  tpSubSchemaField* subField = nullptr;
  if (FindSubSchemaField(Field, subField)) {
    auto* range = dynamic_cast<TpSchemaDiapField*>(subField->get_SchemaField());
    // One empty bound is enough to switch the check off, and the record's bounds are not consulted
    // then.
    if (range == nullptr || range->GetFieldLow().empty() || range->GetFieldHigh().empty())
      return std::nullopt;
    return TIntegerLimits{StrToInt(range->GetFieldLow()), StrToInt(range->GetFieldHigh())};
  }
  tIRField irField;
  if (!TryGetIRFIeld(Field, irField)) return std::nullopt;
  const int16_t fieldNo = static_cast<int16_t>(irField.FieldNo);
  TIntegerLimits limits{RecordBound(irField.Record, fieldNo, false),
                        RecordBound(irField.Record, fieldNo, true)};
  // Bounds of 0 and 0 mean that none are set, while 0 to 10 is a real range.
  if (limits.Low == 0 && limits.High == 0) return std::nullopt;
  return limits;
}

void ValidateDate(TField* Field) {
  int year = 0, month = 0, day = 0;
  // An empty date reads as the zero date, whose year is far above 100.
  DecodeDate(Field->AsDateTime(), year, month, day);
  // Catches years entered without their century: 24 is refused, 100 is the first year that passes.
  if (year < 100) throw EAbortValidation(Format(_SDateBeforeYear100, Field->DisplayName().c_str()));
}

void ValidateIntegerRange(TField* Field) {
  std::optional<TIntegerLimits> limits = FindIntegerLimits(Field);
  if (!limits) return;
  const int32_t value = Field->AsInteger();
  // Both bounds belong to the range: with 1 to 12, the values 1 and 12 pass and 0 and 13 are
  // refused.
  if (value >= limits->Low && value <= limits->High) return;
  throw EAbortValidation(
      Format(_SIntegerOutOfRange, Field->DisplayName().c_str(), value, limits->Low, limits->High));
}

void PrepareControllerValidators(void*, TComEvent& event) {
  TDataSetRecordController* controller =
      static_cast<TEvent_RecordController*>(event.Data)->Controller;
  // The pointers are not kept because the constructor ties each validator to the controller.
  // Handlers installed later are asked first, so the required check runs before the type check.
  new TDefaultFieldValidator(controller);
  new TRequiredFieldValidator(controller);
}

}  // namespace

// --- TFieldValidator ---

TFieldValidator::TFieldValidator(TDataSetRecordController* Controller)
    : FRecordController(Controller) {
  // The validator closes itself when its controller is about to be freed, so FRecordController
  // does not outlive its object.
  InstallEventHandler(Controller, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(
      Controller, kEvValidateField,
      TComEventHandler::Bind<&TFieldValidator::hnd_RecordController_ValidateField>(this));
  InstallEventHandler(
      Controller, kEvValidateRecord,
      TComEventHandler::Bind<&TFieldValidator::hnd_RecordController_ValidateRecord>(this));
}

bool TFieldValidator::IsValidationNeeded() {
  // While the controller is in its prepost phase, a validator stays silent unless it asks to take
  // part through IsValidationNeededDuringPrepost.
  return FRecordController->PrepostState() != prepost_Process || IsValidationNeededDuringPrepost();
}

// Accepts everything; derived validators override it. The first flag tells whether a control is
// involved, the second whether the call comes from the check of a whole record.
void TFieldValidator::DoValidateField(TField*, bool, bool) {}

void TFieldValidator::DoValidateRecord(TDataSet* DataSet) {
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = (*DataSet->Fields())[i];
    // Read-only fields are skipped because the user could not correct them.
    if (field->ReadOnly()) continue;
    try {
      DoValidateField(field, false, true);
    } catch (EAbortValidation& e) {
      // A validator that named another field to focus keeps it.
      if (e.Field() == nullptr) e.SetField(field);
      // The first bad field ends the loop, so the user sees one complaint at a time.
      throw;
    }
  }
}

void TFieldValidator::hnd_RecordController_ValidateField(TComEvent& event) {
  if (!IsValidationNeeded()) return;
  auto* data = static_cast<TEvent_ValidateField*>(event.Data);
  try {
    DoValidateField(data->Field, data->Control != nullptr, false);
  } catch (EAbortValidation& e) {
    // Without ShowHint the error goes to the sender of the event, which then has to deal with it.
    if (!data->ShowHint) throw;
    // The user may leave the field: the value stays, the hint tells why
    // it is wrong, and no older validator repeats the complaint.
    ShowHintMessage(data->Control, e.Message());
    // Set only after a complaint; a field that passes leaves the event open for the other
    // validators.
    event.Handled = true;
  }
}

void TFieldValidator::hnd_RecordController_ValidateRecord(TComEvent& event) {
  if (!IsValidationNeeded()) return;
  auto* data = static_cast<TEvent_DataSet_Notify*>(event.Data);
  try {
    DoValidateRecord(data->DataSet);
  } catch (EAbortValidation& e) {
    // The focus moves before the box opens, so the user is at the wrong field once it closes.
    if (e.Field() != nullptr) e.Field()->FocusControl();
    if (!e.Message().empty()) MessageBox(os::AnsiToOem(e.Message()), kMbKindError | kMbOk);
    // Passing the error on tells the sender that the record failed, even when the message is empty
    // and nothing was shown.
    throw;
  }
}

// --- TRequiredFieldValidator ---

void TRequiredFieldValidator::ValidateField(TField* Field) {
  // Only a writable data field that is null is at fault; calculated or lookup fields, for example,
  // pass even when empty.
  if (Field->ReadOnly() || Field->FieldKind() != fkData || !Field->IsNull()) return;
  // The field goes along with the error, so DoValidateRecord keeps it and the focus lands there.
  throw EAbortValidation(Format(_SRequiredFieldEmpty, Field->DisplayLabel().c_str()), Field);
}

void TRequiredFieldValidator::DoValidateField(TField* Field, bool, bool) {
  if (IsFieldRequired(Field)) ValidateField(Field);
}

// --- TDefaultFieldValidator ---

void TDefaultFieldValidator::DoValidateField(TField* Field, bool, bool) {
  // Fields of other types pass unchecked.
  switch (Field->DataType()) {
    case ftDate:
      ValidateDate(Field);
      break;
    case ftInteger:
      ValidateIntegerRange(Field);
      break;
    default:
      break;
  }
}

// --- Unit routines ---

void ValidateRecordSelection(TField* Field, bool Short, const std::string& Caption) {
  // The field flags records that must not be chosen: true is refused, while false or no field at
  // all passes.
  if (Field == nullptr || !Field->AsBoolean()) return;
  if (Short) throw EAbortValidation(_SRecordNotSelectable);
  throw EAbortValidation(Format(_SFieldHoldsForbiddenRecord, Caption.c_str()));
}

void InstallDefaultFieldValidators(bool Install) {
  // Acts only when a controller is being prepared: controllers prepared before the installation
  // get no validators, and removal leaves those already attached in place.
  const TComEventHandler handler = ProcToEventHandler(&PrepareControllerValidators);
  if (Install) {
    InstallAppEventHandler(kEvPrepareRecordController, handler);
  } else {
    RemoveAppEventHandler(kEvPrepareRecordController, handler);
  }
}
