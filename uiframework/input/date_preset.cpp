/*
 * Adds the current date as a preset for the required date fields of a dataset when the
 * application's presets are collected. Each candidate field is first offered to the dataset's
 * handlers and, if they do not answer, to the application's.
 */
#include "uiframework/input/date_preset.h"

#include "core/bus/bus.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/input/record_control.h"

namespace {

void DefaultNeed(void*, TComEvent& Event) {
  // The same data record is passed on, so an application handler's answer lands directly in the
  // Need that the collecting loop reads.
  SendEvent(GetAppEventList(), kEvAppNeedPresetDefaultDate, Event.Data);
}

bool IsRequiredDate(TField* Field) {
  if (IsMergeField(Field->FieldName())) return false;
  ComPtr<IFieldSpec> spec;
  // A field without a description cannot be shown to be required, so it gets no preset.
  if (!TryGetFieldDescription(Field, spec)) return false;
  return spec->GetCanInput() && spec->GetIsNotNull() &&
         spec->GetDataTypeSpec()->GetTypeId() == indDate;
}

void hnd_CollectDatePresets(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CollectPresets*>(Event.Data);
  TDataSet* dataSet = data->DataSet;
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    TField* field = (*dataSet->Fields())[i];
    if (!IsRequiredDate(field)) continue;
    // Need starts as true: if no handler answers, the preset is added.
    TEvent_FieldPresets_NeedPresetDefaultDate need{dataSet, field->FieldName(), true};
    SendEventEx(dataSet, kEvNeedPresetDefaultDate, &need, ProcToEventHandler(&DefaultNeed));
    if (!need.Need) continue;
    data->Presets->push_back(
        TFieldPreset{field->FieldName(), Variant::FromDate(Now()), fpkNonFixed, false, true});
  }
}

}  // namespace

void InstallDateFieldsPreset(bool Install) {
  const TComEventHandler handler = ProcToEventHandler(&hnd_CollectDatePresets);
  if (Install) {
    InstallAppEventHandler(kEvCollectAppPresets, handler);
  } else {
    RemoveAppEventHandler(kEvCollectAppPresets, handler);
  }
}
