// The field descriptions that DB-bound datasets answer themselves, given
// for the test table dataset: a field's description is the field of that name in
// its dataset's table. Install it on the application list
// (ProcToEventHandler(&AnswerFieldSpec)) for the time of a test.
#pragma once

#include "core/bus/bus.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/intf_accessors.h"

inline void AnswerFieldSpec(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractFieldSpec*>(event.Data);
  auto* field = dynamic_cast<TField*>(data->Obj);
  ComPtr<ITableSpec> table;
  if (field == nullptr || !TryGetDataSetTableSpec(field->DataSet(), table)) return;
  if (table->TryGetFieldSpecByName(field->FieldName(), data->Spec)) event.Handled = true;
}
