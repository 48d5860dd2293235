/*
 * Puts the question to the application event list with the answer preset to false; unless a
 * handler takes it, the dataset's table spec decides.
 */
#include "uiframework/datasets/auto_assignable_fields.h"

#include "core/bus/bus.h"
#include "descriptions/schema/schema_intf.h"

namespace {

void DefaultAnswer(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_IsFieldAutoAssignable*>(event.Data);
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  if (TryExtractTableSpec(data->DataSet, table) &&
      table->TryGetFieldSpecByName(data->FieldName, field)) {
    // Without a table spec or a field spec of that name the preset false stands.
    data->Result = field->GetAutoAssignable();
  }
}

}  // namespace

bool IsFieldAutoAssignable(TObject* DataSet, const std::string& FieldName) {
  TEvent_IsFieldAutoAssignable data{DataSet, FieldName, false};
  SendEventEx(GetAppEventList(), kEvIsFieldAutoAssignable, &data,
              ProcToEventHandler(&DefaultAnswer));
  return data.Result;
}
