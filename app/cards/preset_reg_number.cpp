#include "app/cards/preset_reg_number.h"

#include "app/common/registrations.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/object_attributes.h"
#include "platform/classes/dataset.h"

TFHPresetRegNumberOnAdd* TFHPresetRegNumberOnAdd::GetOrCreate(tCommonViewEditForm* Form) {
  TDataSet* ds = Form->MainDataSet();
  if (auto* held = As<TFHPresetRegNumberOnAdd>(GetAttrAsObject(ds, kPresetRegNumberAttr))) {
    return held;
  }
  auto* handler = new TFHPresetRegNumberOnAdd(Form);
  SetAttrAsObject(ds, kPresetRegNumberAttr, handler, false);
  return handler;
}

TFHPresetRegNumberOnAdd::TFHPresetRegNumberOnAdd(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  InstallEventHandler(GetDataSet(), kEvAfterInsert,
                      TComEventHandler::Bind<&TFHPresetRegNumberOnAdd::hnd_AfterInsert>(this));
}

void TFHPresetRegNumberOnAdd::ProcessPreset(int32_t Kind) {
  TDataSet* ds = GetDataSet();
  if (Kind == 0 && !ds->get_Attr(kNoAutoRegNumberAttr).IsNull()) return;
  if (Kind == 1) SetRegistrationDateToday(ds);
  AssignRegistrationNumber(ds);
}

void TFHPresetRegNumberOnAdd::hnd_AfterInsert(TComEvent& Event) {
  PassEvent(Event);
  ProcessPreset(0);
}

TFHPresetRegNumberOnAdd* GetPresetRegNumberOnAdd(TDataSet* DataSet) {
  auto* held = As<TFHPresetRegNumberOnAdd>(GetAttrAsObject(DataSet, kPresetRegNumberAttr));
  Contract(held != nullptr, "У набора данных нет установщика номера регистрации");
  return held;
}
