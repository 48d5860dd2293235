// The message a record controller gives when it validates one field of a
// new record holding the values (empty when the field is accepted); the
// record is cancelled afterwards, so cases of a table run on one dataset.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/classes/dataset.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/record_control.h"

inline std::string NewRecordFieldMessage(
    TDataSet* Data, const char* Field,
    std::initializer_list<std::pair<const char*, Variant>> Values) {
  Data->Append();
  for (const auto& [name, value] : Values) Data->FieldByName(name)->SetAsVariant(value);
  std::string message;
  try {
    GetRecordController(Data)->ValidateField(Data->FieldByName(Field), false, nullptr);
  } catch (const EAbortValidation& e) {
    message = e.Message();
  }
  Data->Cancel();
  return message;
}
