#include "uiframework/input/record_control.h"

#include <algorithm>
#include <cassert>

#include "core/bus/bus.h"
#include "core/refs/obj_ref.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/force_post.h"

namespace {

bool Inserting(TDataSet* DataSet) { return DataSet->State() == dsInsert; }

}  // namespace

TDataSetRecordController::TDataSetRecordController(TDataSet* DataSet) : FDataSet(DataSet) {
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvFindRecordController,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_Find>(this));
  InstallEventHandler(DataSet, kEvAfterScroll,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_AfterScroll>(this));
  InstallEventHandler(DataSet, kEvAfterPost,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_AfterPost>(this));
  InstallEventHandler(DataSet, kEvAfterCancel,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_AfterCancel>(this));
  InstallEventHandler(DataSet, kEvBeforePost,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_BeforePost>(this));
  InstallEventHandler(DataSet, kEvNewRecord,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_NewRecord>(this));
}

void TDataSetRecordController::DisableValidation() { ++FValidationLocks; }

void TDataSetRecordController::EnableValidation() {
  assert(FValidationLocks > 0);
  --FValidationLocks;
}

void TDataSetRecordController::ValidateRecord() {
  if (!IsValidationEnabled()) return;
  TEvent_DataSet_Notify data{FDataSet};
  SendEvent(this, kEvValidateRecord, &data);
}

bool TDataSetRecordController::CanChangeRecord() const {
  return !FRecordReadOnly && FPrepostState != prepost_DeletingPreposted;
}

void TDataSetRecordController::SendPrepareRecord() {
  if (FDataSet->ControlsDisabled()) return;
  SetRecordReadOnly(false);
  SendEvent(this, kEvPrepareRecord, nullptr);
}

void TDataSetRecordController::PrepostData(bool KeepRequired) {
  if (FPrepostState != prepost_None || !Inserting(FDataSet)) return;
  FPrepostState = prepost_Process;
  try {
    ForcePostData(FDataSet, KeepRequired, true);
  } catch (...) {
    FPrepostState = prepost_None;
    throw;
  }
  FPrepostState = prepost_Preposted;
  SetDataSetForceModified(FDataSet);
}

void TDataSetRecordController::AddPreset(const TFieldPreset& Preset) {
  auto same = std::find_if(FPresets.begin(), FPresets.end(), [&](const TFieldPreset& p) {
    return p.FieldName == Preset.FieldName;
  });
  if (same != FPresets.end()) {
    *same = Preset;
  } else {
    FPresets.push_back(Preset);
  }
  if (!Inserting(FDataSet)) return;
  if (TField* field = FDataSet->FindField(Preset.FieldName)) field->SetValue(Preset.Value);
}

void TDataSetRecordController::RemovePreset(const std::string& FieldName) {
  auto same = std::find_if(FPresets.begin(), FPresets.end(),
                           [&](const TFieldPreset& p) { return p.FieldName == FieldName; });
  if (same != FPresets.end()) FPresets.erase(same);
}

void TDataSetRecordController::DefaultCollectApp(void* self, TComEvent& event) {
  auto* data = static_cast<TEvent_CollectPresets*>(event.Data);
  const TFieldPresets& own = static_cast<TDataSetRecordController*>(self)->FPresets;
  data->Presets->insert(data->Presets->end(), own.begin(), own.end());
}

void TDataSetRecordController::DefaultCollect(void* self, TComEvent& event) {
  SendEventEx(GetAppEventList(), kEvCollectAppPresets, event.Data,
              ProcToEventHandler(self, &DefaultCollectApp));
}

TFieldPresets TDataSetRecordController::GetAllPresets() {
  TFieldPresets presets;
  TEvent_CollectPresets data{FDataSet, &presets};
  SendEventEx(FDataSet, kEvCollectPresets, &data, ProcToEventHandler(this, &DefaultCollect));
  return presets;
}

TFieldPresets TDataSetRecordController::GetPresets(bool) {
  TFieldPresets all = GetAllPresets();
  std::stable_sort(all.begin(), all.end(), [](const TFieldPreset& a, const TFieldPreset& b) {
    return a.FieldName < b.FieldName;
  });
  TFieldPresets effective;
  for (auto group = all.begin(); group != all.end();) {
    auto end = std::find_if(group, all.end(), [&](const TFieldPreset& p) {
      return p.FieldName != group->FieldName;
    });
    auto firm = std::find_if(group, end, [](const TFieldPreset& p) {
      return p.Kind == fpkFixed || p.Kind == fpkConstrained;
    });
    effective.push_back(firm != end ? *firm : *group);
    group = end;
  }
  return effective;
}

void TDataSetRecordController::ApplyPresets(TFieldPresetKindSet Kinds) {
  for (const TFieldPreset& preset : GetPresets(Inserting(FDataSet))) {
    if ((Kinds & PresetKindBit(preset.Kind)) == 0) continue;
    if (TField* field = FDataSet->FindField(preset.FieldName)) field->SetValue(preset.Value);
  }
}

TDataSetRecordController* TDataSetRecordController::get_Editing() const { return FEditing; }

void TDataSetRecordController::set_Editing(TDataSetRecordController* Controller) {
  assert(FEditing == nullptr);
  AssignObjRef(this, FEditing, Controller);
}

void TDataSetRecordController::hnd_Find(TComEvent& event) {
  static_cast<TEvent_FindRecordController*>(event.Data)->Controller = this;
  event.Handled = true;
}

void TDataSetRecordController::hnd_AfterScroll(TComEvent&) {
  FPrepostState = prepost_None;
  SendPrepareRecord();
}

void TDataSetRecordController::hnd_AfterPost(TComEvent&) {
  if (FPrepostState == prepost_Process || PostDataForced(FDataSet)) return;
  FPrepostState = prepost_None;
  FDoubling = false;
}

void TDataSetRecordController::hnd_AfterCancel(TComEvent&) {
  FPrepostState = prepost_None;
  FDoubling = false;
}

void TDataSetRecordController::hnd_BeforePost(TComEvent& event) {
  PassEvent(event);
  ValidateRecord();
}

void TDataSetRecordController::hnd_NewRecord(TComEvent&) {
  ApplyPresets(FDoubling ? kAllPresetKinds & ~PresetKindBit(fpkNonFixed) : kAllPresetKinds);
}

bool FindRecordController(TDataSet* DataSet, TDataSetRecordController*& Controller) {
  TEvent_FindRecordController data;
  SendEvent(DataSet, kEvFindRecordController, &data);
  Controller = data.Controller;
  return Controller != nullptr;
}

TDataSetRecordController* GetRecordController(TDataSet* DataSet) {
  TDataSetRecordController* controller = nullptr;
  if (!FindRecordController(DataSet, controller)) controller = new TDataSetRecordController(DataSet);
  return controller;
}

bool TryGetEditingDataSet(TDataSet* DataSet, TDataSet*& Editing) {
  Editing = nullptr;
  TDataSetRecordController* editing = GetRecordController(DataSet)->get_Editing();
  if (editing != nullptr) Editing = editing->DataSet();
  return Editing != nullptr;
}

TDBFieldEnableRules GetDBFieldEnableRules(TField* Field) {
  TEvent_DBFieldEnableRules data{Field, true, true};
  SendEvent(GetAppEventList(), kEvDBFieldEnableRules, &data);
  return {data.Edit, data.Insert};
}
