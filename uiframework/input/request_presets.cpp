/*
 * Turns the equality values in a dataset's requests into presets for its new records. The
 * constructor attaches the object to the dataset and subscribes it to the preset collection; the
 * handler reads the requests afresh on every collection, so the presets follow later changes to
 * them.
 */
#include "uiframework/input/request_presets.h"

#include "core/bus/bus.h"
#include "descriptions/components/object_attributes.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/default_fields.h"
#include "uiframework/requests/temp_requests.h"

namespace {

constexpr char kAttrName[] = "TDataSetRequestPresets";

}  // namespace

TDataSetRequestPresets::TDataSetRequestPresets(TDataSet* DataSet) : FDataSet(DataSet) {
  GetRecordController(DataSet);
  SetAttrAsObject(DataSet, kAttrName, this, true);
  InstallEventHandler(DataSet, kEvCollectPresets,
                      TComEventHandler::Bind<&TDataSetRequestPresets::hnd_CollectPresets>(this));
}

void TDataSetRequestPresets::hnd_CollectPresets(TComEvent& event) {
  TFieldPresets* presets = static_cast<TEvent_CollectPresets*>(event.Data)->Presets;
  TFieldsValues values;
  for (TObject* request : GetNonTempDataSetRequests(FDataSet)) GetDefaultFieldsFromReq(request, values);
  for (const TFieldsValue& value : values) {
    // A request may fix the primary key too. Without this test a list narrowed to key 5 would
    // start its new records with the key of an existing one.
    if (IsPresetNeeded(FDataSet, value.FieldName))
      presets->push_back({value.FieldName, value.Value, fpkConstrained, false, false});
  }
}

TDataSetRequestPresets* GetDataSetRequestPresets(TDataSet* DataSet) {
  return static_cast<TDataSetRequestPresets*>(GetAttrAsObject(DataSet, kAttrName));
}

bool IsPresetNeeded(TDataSet* DataSet, const std::string& FieldName) {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  // The order matters: field is filled by the second test before the third one uses it.
  return !TryGetDataSetTableSpec(DataSet, table) ||
         !table->TryGetFieldSpecByName(FieldName, field) || !field->GetIsPrimaryKey();
}
