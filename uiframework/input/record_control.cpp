/*
 * Decides, for the current record of a dataset, which fields accept input, what a new record
 * starts with and when the data is read again. The controller hooks onto dataset events in its
 * constructor and is driven by them: opening, scrolling and re-enabled controls lead to
 * ResetForActiveRecord, a new record to ApplyPresets, a commit to IdleRefresh. Per-field state
 * sits in field attributes, which the free functions and the controller share. Layout changes go
 * through UpdateDataSetLayout, which an open BeginUpdate holds back until the last EndUpdate
 * unless the notice is forced.
 */
#include "uiframework/input/record_control.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/refs/obj_ref.h"
#include "core/sys/message_box.h"
#include "core/text/strings.h"
#include "core/variants/variant_compare.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/schema_utils.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/field_value_utils.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/modified_field_values.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/datasets/record_cache.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/datasets/virtual_fields.h"
#include "uiframework/input/idle_vcl.h"

namespace {

bool Inserting(TDataSet* DataSet) { return DataSet->State() == dsInsert; }

bool HasAttr(TSBaseClass* Object, std::string_view Name) {
  return !Object->get_Attr(Name).IsNull();
}

// A firm preset wins over the other presets of its field in GetPresets and locks the field in
// ResetForActiveRecord; the other two kinds supply a value and leave the field open.
bool IsFirm(const TFieldPreset& Preset) {
  return Preset.Kind == fpkFixed || Preset.Kind == fpkConstrained;
}

// The conflict text: the field's display name and the differing value as
// text, and for a reference the referenced object's description.
std::string PresetConflictText(TDataSet* DataSet, const TFieldPreset& Preset) {
  TField* field = DataSet->FindField(Preset.FieldName);
  ComPtr<IFieldSpec> spec;
  // Without a field specification the text falls back to the field's own display name, or to the
  // preset's name when the dataset has no such field, and to the plain value.
  if (field == nullptr || !TryExtractFieldSpec(field, spec)) {
    std::string name = field != nullptr ? field->DisplayName() : Preset.FieldName;
    return Format(_SPresetConflict, name.c_str(), VarToStr(Preset.Value).c_str());
  }
  TFieldValue value{Preset.Value, spec->GetDataTypeSpec()->GetTypeId()};
  std::string text = Format(_SPresetConflict, GetDisplayFieldName(spec.get(), false).c_str(),
                            value.AsString().c_str());
  ComPtr<ITableSpec> master = spec->GetMasterTableSpec();
  TCustomConnection* connection = nullptr;
  // The description is an extra: if the master table, connection, key or description is not to be
  // had, the message goes out without it.
  if (master && TryConnectionOfDataSet(DataSet, connection)) {
    ComPtr<IFieldSpec> key = master->GetPrimaryKey();
    std::string description;
    if (key && TryGetObjectDescription(connection, master->GetName(), key->GetFieldName(),
                                       description, Preset.Value))
      text += " (" + TrimSp(description) + ")";
  }
  return text;
}

void DefaultFindSubSchemaField(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_FindSubSchemaField*>(event.Data);
  TSubSchema* table = nullptr;
  if (data->Field == nullptr || !TryExtractSubSchema(data->Field->DataSet(), table)) return;
  int number = data->Field->FieldNo();
  // Field numbers count from 1 and subschema indexes from 0. With 5 subschema fields, numbers 1 to
  // 5 read indexes 0 to 4, while 0 and 6 leave the event unhandled and the answer as it was sent
  // in.
  if (number < 1 || number > table->get_SubSchemaFieldCount()) return;
  data->SubSchemaField = table->get_SubSchemaField(number - 1);
  event.Handled = true;
}

// Refreshes only datasets that can keep their position. A record being
// edited is cancelled around the refresh and its typed values put back into
// fields that still hold what they held before.
void DefaultSelectiveRefresh(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_SelectiveRefresh*>(event.Data);
  TDataSet* ds = data->DataSet;
  ComPtr<IDataSetSafeRefresh> intf;
  if (!TryGetIDataSetSafeRefresh(ds, intf)) return;
  if (ds->State() == dsBrowse) {
    SafeRefresh(ds, data->Changed);
    return;
  }
  // A record being inserted is left alone: nothing is refreshed and Changed stays false, so
  // IdleRefresh updates no links for it.
  if (ds->State() != dsEdit) return;
  // Held over cancel, refresh and re-edit as one step. Meanwhile SendPrepareRecord returns at
  // once; hnd_ControlsEnabled later compares the record and prepares it if it changed. Each way
  // out below must therefore reach EnableControls.
  ds->DisableControls();
  bool wasModified = ds->Modified();
  Owned<TModifiedFieldValueStorage> storage(new TModifiedFieldValueStorage);
  auto reenter = [&] {
    ds->Edit();
    storage->RestoreModifiedFieldValues(ds);
    // The flag may have been set without a typed value, as SwitchToPrepostedMode does. Putting
    // values back would then not set it again, and the card would lose its reason to post.
    if (wasModified && !ds->Modified()) ds->SetModified(true);
  };
  try {
    storage->SaveModifiedFieldValues(ds);
    // This cancel is not the user's. During an idle refresh FRefreshDepth is above 0, which makes
    // hnd_AfterCancel return before it deletes a pre-posted record or forgets its state.
    ds->Cancel();
    try {
      SafeRefresh(ds, data->Changed);
    } catch (...) {
      // Even when the refresh fails, the record goes back into edit with the typed values before
      // the error passes on.
      reenter();
      throw;
    }
    reenter();
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
}

}  // namespace

// --- Word lists ---

void AddAttrWord(TSBaseClass* Object, std::string_view Name, const std::string& Word) {
  Variant current = Object->get_Attr(Name);
  if (current.IsNull()) {
    Object->set_Attr(Name, Variant(Word));
    return;
  }
  std::string text = VarToStr(current);
  std::vector<std::string> parts = Split(text, ";", false);
  // Whole parts are compared: adding "B" to "A;B" changes nothing, adding "C" gives "A;B;C", and
  // "A" is not found inside "AB".
  if (std::find(parts.begin(), parts.end(), Word) != parts.end()) return;
  Object->set_Attr(Name, Variant(text + ";" + Word));
}

void RemoveAttrWord(TSBaseClass* Object, std::string_view Name, const std::string& Word) {
  Variant current = Object->get_Attr(Name);
  if (current.IsNull()) return;
  std::vector<std::string> kept;
  for (std::string& part : Split(VarToStr(current), ";", true))
    if (part != Word) kept.push_back(std::move(part));
  // The attribute has to go with its last word, because HasAttr takes mere presence to mean that a
  // reason or a requiring algorithm still exists.
  if (kept.empty()) {
    Object->DeleteAttr(Name);
  } else {
    Object->set_Attr(Name, Variant(Join(kept, ";")));
  }
}

// --- The controller ---

TDataSetRecordController::TDataSetRecordController(TDataSet* DataSet) : FDataSet(DataSet) {
  FRecordCache = new TRecordCache;
  FIdleClient = new TIdleClient(GetIdleManager(DataSet),
                                TIdleMethod::Bind<&TDataSetRecordController::IdleRefresh>(this));
  TCustomConnection* connection = nullptr;
  // The result is not tested: without a connection the pointer stays null, the
  // kEvFinishTransaction handler below is not installed, and no commit switches the idle client
  // on.
  TryConnectionOfDataSet(DataSet, connection);
  new TIdleProcBlockerOnAsyncReq(FIdleClient, connection);  // lives as long as the client
  // Stays off until hnd_FinishTransaction sees a commit; IdleRefresh switches it off again on each
  // run.
  FIdleClient->Enabled = false;

  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  // A controller asked for while the dataset is being destroyed (a bound
  // control reacting to its closing) comes after kEvBeforeFree.
  InstallEventHandler(DataSet, kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvAfterScroll,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_AfterScroll>(this));
  InstallEventHandler(DataSet, kEvAfterCancel,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_AfterCancel>(this));
  InstallEventHandler(DataSet, kEvAfterPost,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_AfterPost>(this));
  InstallEventHandler(DataSet, kEvAfterDelete,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_AfterDelete>(this));
  InstallEventHandler(DataSet, kEvFindRecordController,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_Find>(this));
  InstallEventHandler(DataSet, kEvAfterOpen,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_AfterOpen>(this));
  InstallEventHandler(DataSet, kEvBeforePost,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_BeforePost>(this));
  InstallEventHandler(
      DataSet, kEvControlsDisabled,
      TComEventHandler::Bind<&TDataSetRecordController::hnd_ControlsDisabled>(this));
  InstallEventHandler(DataSet, kEvControlsEnabled,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_ControlsEnabled>(this));
  InstallEventHandler(DataSet, kEvNewRecord,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_NewRecord>(this));
  InstallEventHandler(DataSet, kEvBeforeEdit,
                      TComEventHandler::Bind<&TDataSetRecordController::hnd_BeforeEdit>(this));
  if (connection != nullptr)
    InstallEventHandler(
        connection, kEvFinishTransaction,
        TComEventHandler::Bind<&TDataSetRecordController::hnd_FinishTransaction>(this));
  // Comes last because preparing calls out to application handlers and bound controls. They may
  // ask for the dataset's controller, and hnd_Find must already answer, or GetRecordController
  // would make a second one.
  if (DataSet->Active()) DoAfterOpen();
}

TDataSetRecordController::~TDataSetRecordController() {
  FreeObject(FIdleClient);
  FreeObject(FRecordCache);
}

void TDataSetRecordController::DoAfterOpen() {
  // The flag is set before the event is sent, so a handler that reopens the dataset does not cause
  // a second notice. Later openings just clear the cache and rebuild the field states.
  if (!FPrepared) {
    FPrepared = true;
    TEvent_RecordController data{this};
    SendEvent(GetAppEventList(), kEvPrepareRecordController, &data);
  }
  FRecordCache->Clear();
  ResetForActiveRecord();
  if (FViewOnly) DoSetViewOnly();
}

// --- Fields ---

void TDataSetRecordController::SetFieldEnabled(TField* Field, bool Enabled) {
  // Enabling still passes in view-only mode, so marks left from before can be lifted.
  if (FViewOnly && !Enabled) return;
  if (Field->DataSet() != FDataSet) return;
  // Without a change there is no layout notice, which lets ResetForActiveRecord call this for each
  // field at little cost.
  if (GetFieldEnabled(Field) == Enabled) return;
  if (Enabled) {
    Field->DeleteAttr(kFieldDisabledAttr);
  } else {
    Field->AddAttr(kFieldDisabledAttr);
  }
  UpdateDataSetLayout(false);
}

bool TDataSetRecordController::IsFieldEnabled(TField* Field) const {
  return GetFieldEnabled(Field) && Field->CanModify() && !FRecordReadOnly && !FViewOnly;
}

// --- Record states ---

bool TDataSetRecordController::CanChangeRecord() const {
  return !FRecordReadOnly && !FViewOnly && FPrepostState != prepost_DeletingPreposted;
}

void TDataSetRecordController::SetViewOnly(bool Value) {
  if (FViewOnly == Value) return;
  FViewOnly = Value;
  if (FDataSet->Active()) DoSetViewOnly();
}

void TDataSetRecordController::DoSetViewOnly() {
  // Disabling requests were dropped while view-only was on, so on leaving it the field states are
  // worked out anew. On entering it the notice alone is enough, since IsFieldEnabled tests the
  // flag.
  if (!FViewOnly) ResetForActiveRecord();
  UpdateDataSetLayout(false);
}

void TDataSetRecordController::SetRecordReadOnly(bool Value) {
  if (FRecordReadOnly == Value) return;
  FRecordReadOnly = Value;
  // Inside an update nothing is noted as pending here; SendPrepareRecord compares the flag before
  // and after and decides for itself.
  if (FUpdateCount == 0 && FDataSet->Active()) UpdateDataSetLayout(false);
}

void TDataSetRecordController::SendPrepareRecord() {
  // Nothing is lost by returning: hnd_ControlsEnabled prepares the record later if it is no longer
  // the one cached when the controls were disabled.
  if (FDataSet->ControlsDisabled()) return;
  BeginUpdate();
  try {
    bool wasReadOnly = FRecordReadOnly;
    SetRecordReadOnly(false);
    SendEventEx(this, kEvPrepareRecord, nullptr,
                TComEventHandler::Bind<&TDataSetRecordController::default_PrepareRecord>(this));
    // Compares the end states, not the steps between. A record that was read-only, is reset to
    // editable and is made read-only again by a handler counts as unchanged and causes no notice
    // of its own.
    if (FRecordReadOnly != wasReadOnly) FLayoutChangePending = true;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TDataSetRecordController::default_PrepareRecord(TComEvent&) {
  if (!FViewOnly) ResetForActiveRecord();
}

void TDataSetRecordController::ResetForActiveRecord() {
  if (FDataSet->ControlsDisabled()) return;
  // Gathers the changes of all fields into one notice: ten fields that switch state give one
  // deLayoutChange. The count must go down on the error path too, for GetPresets can raise on a
  // strict conflict.
  BeginUpdate();
  try {
    bool inserting = Inserting(FDataSet);
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
      TField* field = FDataSet->Fields()->Fields(i);
      TDBFieldEnableRules rules = GetDBFieldEnableRules(field);
      // Rules come first and presets second, so a firm preset can lock a field that the rules have
      // just opened.
      SetFieldEnabled(field, inserting ? rules.Insert : rules.Edit);
    }
    for (const TFieldPreset& preset : GetPresets(inserting)) {
      if (!IsFirm(preset)) continue;
      TField* field = FDataSet->FindField(preset.FieldName);
      if (field == nullptr) continue;
      // With a fixed preset of 5, an existing record holding 5 gets the field locked and one
      // holding 7 keeps it as the rules say. On insert the field is locked whatever it holds, even
      // if it refused the preset's value.
      if (inserting || dbIsVariantsEqual(field->Value(), preset.Value))
        SetFieldEnabled(field, false);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// --- Layout notices ---

void TDataSetRecordController::UpdateDataSetLayout(bool Force) {
  FLayoutChangePending = true;
  // The flag stays set here, and the EndUpdate that brings the count to 0 delivers the notice.
  if (!Force && FUpdateCount > 0) return;
  FDataSet->DataEvent(deLayoutChange, 0);
  FLayoutChangePending = false;
}

void TDataSetRecordController::EndUpdate() {
  // A surplus EndUpdate leaves the count at 0 rather than driving it negative.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FLayoutChangePending) UpdateDataSetLayout(false);
}

// --- Validation ---

void TDataSetRecordController::DisableValidation() {
  // One more lock at 4294967295 would wrap the counter to 0, which IsValidationEnabled reads as
  // unlocked.
  Contract(FValidationLocks < std::numeric_limits<uint32_t>::max());
  ++FValidationLocks;
}

void TDataSetRecordController::EnableValidation() {
  // Locks nest, so each EnableValidation must match one DisableValidation. An unmatched one at 0
  // would wrap to 4294967295 and keep validation off.
  Contract(FValidationLocks > 0);
  --FValidationLocks;
}

void TDataSetRecordController::ValidateField(TField* Field, bool ShowHint, TObject* Control) {
  if (!IsValidationEnabled()) return;
  TEvent_ValidateField data{Field, Control, ShowHint};
  SendEvent(this, kEvValidateField, &data);
}

void TDataSetRecordController::ValidateRecord() {
  if (!IsValidationEnabled()) return;
  TEvent_DataSet_Notify data{FDataSet};
  SendEvent(this, kEvValidateRecord, &data);
}

// --- Pre-posting ---

void TDataSetRecordController::PrepostData(bool KeepRequired) {
  if (FPrepostState != prepost_None || !Inserting(FDataSet)) return;
  // Set before posting so that hnd_AfterPost recognises this post as the controller's own and does
  // not end the input. It also stops a nested call at the test above.
  FPrepostState = prepost_Process;
  try {
    ForcePostData(FDataSet, KeepRequired, true);
  } catch (...) {
    FPrepostState = prepost_None;
    throw;
  }
  SwitchToPrepostedMode();
}

void TDataSetRecordController::SwitchToPrepostedMode() {
  FPrepostState = prepost_Preposted;
  SetDataSetForceModified(FDataSet);
}

// --- Presets ---

void TDataSetRecordController::AddPreset(const TFieldPreset& Preset) {
  auto same = std::find_if(FPresets.begin(), FPresets.end(),
                           [&](const TFieldPreset& p) { return p.FieldName == Preset.FieldName; });
  if (same != FPresets.end()) {
    *same = Preset;
  } else {
    FPresets.push_back(Preset);
  }
  // Applies the preset just given, without the grouping of GetPresets, so a firm preset of the
  // same field from another source is not weighed here.
  if (Inserting(FDataSet)) ApplyPreset(nullptr, Preset);
}

void TDataSetRecordController::RemovePreset(const std::string& FieldName) {
  auto same = std::find_if(FPresets.begin(), FPresets.end(),
                           [&](const TFieldPreset& p) { return p.FieldName == FieldName; });
  if (same != FPresets.end()) FPresets.erase(same);
}

void TDataSetRecordController::DefaultCollectApp(void* self, TComEvent& event) {
  auto* data = static_cast<TEvent_CollectPresets*>(event.Data);
  // Appends at the end, so presets that handlers have already put into the list stay ahead; that
  // order decides between presets of equal rank in GetPresets.
  const TFieldPresets& own = static_cast<TDataSetRecordController*>(self)->FPresets;
  data->Presets->insert(data->Presets->end(), own.begin(), own.end());
}

void TDataSetRecordController::DefaultCollect(void* self, TComEvent& event) {
  // Passes the same data on, so dataset handlers, application handlers and the controller's own
  // presets all fill one list.
  SendEventEx(GetAppEventList(), kEvCollectAppPresets, event.Data,
              ProcToEventHandler(self, &DefaultCollectApp));
}

TFieldPresets TDataSetRecordController::GetAllPresets() {
  TFieldPresets presets;
  TEvent_CollectPresets data{FDataSet, &presets};
  SendEventEx(FDataSet, kEvCollectPresets, &data, ProcToEventHandler(this, &DefaultCollect));
  return presets;
}

void TDataSetRecordController::CollectPresets(TFieldPresets& All, bool ForInsert) {
  All = GetAllPresets();
  // Inherited presets go behind the dataset's own, so at equal rank its own win. GetAllPresets
  // does not follow links, hence inheritance reaches one controller up and no further.
  if (TDataSetRecordController* scrolling = get_Scrolling()) {
    TFieldPresets inherited = scrolling->GetAllPresets();
    All.insert(All.end(), inherited.begin(), inherited.end());
  }
  if (!ForInsert) return;
  std::erase_if(All, [&](const TFieldPreset& p) {
    if (p.Forced) return false;
    TField* field = FDataSet->FindField(p.FieldName);
    ComPtr<IFieldSpec> spec;
    // A preset is dropped only when the schema is known to forbid input; one whose field is
    // missing or has no specification is kept.
    return field != nullptr && TryExtractFieldSpec(field, spec) && !spec->GetCanInput();
  });
}

void TDataSetRecordController::CheckStrictPresets(const TFieldPreset* Begin,
                                                  const TFieldPreset* End) {
  // Testing against the first strict preset is enough: a second strict one with a different value
  // fails the same comparison. Without a strict preset, differing values are allowed and
  // GetPresets picks one.
  const TFieldPreset* strict =
      std::find_if(Begin, End, [](const TFieldPreset& p) { return p.Strict; });
  if (strict == End) return;
  for (const TFieldPreset* other = Begin; other != End; ++other) {
    if (other == strict || dbIsVariantsEqual(other->Value, strict->Value)) continue;
    throw EError(PresetConflictText(FDataSet, *other));
  }
}

TFieldPresets TDataSetRecordController::GetPresets(bool ForInsert) {
  TFieldPresets all;
  CollectPresets(all, ForInsert);
  // The sort must be stable, because the order of collection decides within a field's group. Names
  // are compared case-sensitively, so two spellings form two groups.
  std::stable_sort(all.begin(), all.end(), [](const TFieldPreset& a, const TFieldPreset& b) {
    return a.FieldName < b.FieldName;
  });
  bool inserting = Inserting(FDataSet);
  TFieldPresets effective;
  for (auto group = all.begin(); group != all.end();) {
    auto end = std::find_if(group, all.end(),
                            [&](const TFieldPreset& p) { return p.FieldName != group->FieldName; });
    // Depends on the dataset's state, not on ForInsert: ApplyPresets always asks with ForInsert
    // true, but conflicts are raised only while a record is being inserted.
    if (inserting) CheckStrictPresets(&*group, &*group + (end - group));
    // Collected as default 1, fixed 2, constrained 3, the field ends up with 2, the first firm
    // one. Default 1 followed by default 4 gives 1.
    auto firm = std::find_if(group, end, IsFirm);
    effective.push_back(firm != end ? *firm : *group);
    group = end;
  }
  return effective;
}

void TDataSetRecordController::ApplyPreset(TField* Field, const TFieldPreset& Preset) {
  if (Field == nullptr) Field = FDataSet->FindField(Preset.FieldName);
  if (Field == nullptr) return;
  // A field without data yet refuses many values only because of its type
  // of input; such refusals are expected and not worth a log line.
  bool logWas = IsExceptionLog();
  if (!IsDataExists(Field)) SetExceptionLog(false);
  // A refusal is swallowed so that one unsuitable preset does not keep ApplyPresets from setting
  // the rest; the log setting is put back afterwards.
  try {
    Field->SetValue(Preset.Value);
  } catch (const Exception&) {
  }
  SetExceptionLog(logWas);
}

void TDataSetRecordController::ApplyPresets(TFieldPresetKindSet Kinds) {
  for (const TFieldPreset& preset : GetPresets(true))
    if ((Kinds & PresetKindBit(preset.Kind)) != 0) ApplyPreset(nullptr, preset);
}

// --- Linked controllers ---

TDataSetRecordController* TDataSetRecordController::get_Editing() const {
  return FLinkIsEditing ? FLinked : nullptr;
}

TDataSetRecordController* TDataSetRecordController::get_Scrolling() const {
  return FLinkIsEditing ? nullptr : FLinked;
}

void TDataSetRecordController::set_Editing(TDataSetRecordController* Controller) {
  SetRCRef(Controller, true);
}

void TDataSetRecordController::set_Scrolling(TDataSetRecordController* Controller) {
  SetRCRef(Controller, false);
}

void TDataSetRecordController::SetRCRef(TDataSetRecordController* Controller, bool IsEditing) {
  // Editing and scrolling share one slot, told apart by FLinkIsEditing. A controller therefore has
  // one or the other, and a link cannot be replaced while it stands.
  Contract(FLinked == nullptr, "С контроллером записи уже связан другой контроллер.");
  AssignObjRef(this, FLinked, Controller);
  FLinkIsEditing = IsEditing;
}

// --- Idle refresh ---

void TDataSetRecordController::IdleRefresh() {
  // Switched off first, so several commits before an idle moment give one refresh, while a commit
  // during the refresh can switch it on again.
  FIdleClient->Enabled = false;
  if (!FDataSet->Active()) return;
  // A control still holding what was typed (its focus never left it, as
  // while a question is asked over the card) hands it to its field first:
  // the refresh shows every field's value again and would drop the text.
  // Text its field refuses stays where it is, and the refresh waits for
  // the next one.
  const TDataSetState state = FDataSet->State();
  if (state == dsEdit || state == dsInsert) {
    try {
      FDataSet->UpdateRecord();
    } catch (...) {
      return;
    }
  }
  FDataSet->set_Attr(kIdleRefreshingAttr, Variant(true));
  // While this is above 0, the scroll, post, cancel and delete handlers treat what they see as
  // part of the refresh and keep the pre-post state.
  ++FRefreshDepth;
  bool changed = false;
  auto finish = [&] {
    FDataSet->set_Attr(kIdleRefreshingAttr, Variant(false));
    try {
      // Links are updated while the depth is still raised, so events they cause on this dataset
      // count as refresh too. After a failed refresh changed is still false, as SelectiveRefresh
      // writes it on normal return.
      if (changed) UpdateLinks(FDataSet);
    } catch (...) {
      --FRefreshDepth;
      throw;
    }
    --FRefreshDepth;
  };
  try {
    SelectiveRefresh(FDataSet, changed);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// --- Handlers ---

void TDataSetRecordController::hnd_Find(TComEvent& event) {
  static_cast<TEvent_FindRecordController*>(event.Data)->Controller = this;
  event.Handled = true;
}

void TDataSetRecordController::hnd_AfterOpen(TComEvent&) { DoAfterOpen(); }

void TDataSetRecordController::hnd_AfterScroll(TComEvent&) {
  // The user moving to another record ends the pre-posted state; a scroll caused by a refresh does
  // not. The record is prepared in both cases.
  if (FRefreshDepth == 0) FPrepostState = prepost_None;
  SendPrepareRecord();
}

void TDataSetRecordController::hnd_AfterPost(TComEvent&) {
  // Posts that do not finish the user's input: those within a refresh, the one PrepostData makes
  // itself, and forced ones. After any other the record is complete and both states are dropped.
  if (FRefreshDepth > 0 || FPrepostState == prepost_Process || PostDataForced(FDataSet)) return;
  FPrepostState = prepost_None;
  FDoubling = false;
}

void TDataSetRecordController::hnd_AfterCancel(TComEvent&) {
  if (FRefreshDepth > 0) return;
  if (FPrepostState == prepost_Preposted) {
    if (DeletePrepostedOnCancel) {
      // For the length of the deletion CanChangeRecord is false, so hnd_BeforeEdit refuses to open
      // the record.
      FPrepostState = prepost_DeletingPreposted;
      try {
        FDataSet->Delete();
      } catch (...) {
        // The record was not deleted, so it counts as pre-posted again and a later cancel can
        // retry.
        FPrepostState = prepost_Preposted;
        throw;
      }
    } else {
      MessageBox(os::AnsiToOem(_SPrepostedRecordKept), kMbKindWarning | kMbOk);
    }
  }
  FPrepostState = prepost_None;
  FDoubling = false;
}

void TDataSetRecordController::hnd_AfterDelete(TComEvent&) {
  if (FRefreshDepth == 0) FPrepostState = prepost_None;
}

void TDataSetRecordController::hnd_BeforePost(TComEvent& event) {
  // Passed on before validating, so ValidateRecord judges the record as those handlers leave it. A
  // validator that raises is not caught here.
  PassEvent(event);
  ValidateRecord();
}

void TDataSetRecordController::hnd_BeforeEdit(TComEvent&) {
  Contract(CanChangeRecord(), "Запись недоступна для изменения.");
}

void TDataSetRecordController::hnd_NewRecord(TComEvent&) {
  // When doubling, the mask is 2 + 4 + 8 = 14 (0x0E): bit 0, fpkNonFixed, is missing, so the
  // copied values of such fields are not overwritten.
  ApplyPresets(FDoubling ? PresetKindBit(fpkDefault) | PresetKindBit(fpkFixed) |
                               PresetKindBit(fpkConstrained)
                         : kAllPresetKinds);
}

void TDataSetRecordController::hnd_ControlsDisabled(TComEvent&) {
  FRecordCache->Clear();
  // An inactive or empty dataset has no record to remember, so the cache just stays cleared.
  if (FDataSet->Active() && !FDataSet->IsEmpty()) FRecordCache->SaveRecord(FDataSet);
}

void TDataSetRecordController::hnd_ControlsEnabled(TComEvent&) {
  try {
    // Restores the preparation that SendPrepareRecord skipped meanwhile, but spares it when the
    // dataset is back on an unchanged record.
    if (FDataSet->Active() && FRecordCache->IsRecordChanged(FDataSet)) SendPrepareRecord();
  } catch (...) {
    FRecordCache->Clear();
    throw;
  }
  FRecordCache->Clear();
}

void TDataSetRecordController::hnd_FinishTransaction(TComEvent& event) {
  PassEvent(event);
  // Only switches the client on; the refresh itself waits for idle time, outside the commit. Other
  // ways of finishing a transaction leave the client as it is.
  if (*static_cast<uint8_t*>(event.Data) == ftmCommit && FDataSet->Active())
    FIdleClient->Enabled = true;
}

// --- thEnableFieldOnClose ---

thEnableFieldOnClose::thEnableFieldOnClose(TSBaseClass* Owner, TField* Field) : FField(Field) {
  // Closing together with the field keeps hnd_OwnerFree from running later with a pointer to a
  // field that is gone.
  InstallEventHandler(Field, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Owner, kEvBeforeFree,
                      TComEventHandler::Bind<&thEnableFieldOnClose::hnd_OwnerFree>(this));
}

void thEnableFieldOnClose::hnd_OwnerFree(TComEvent& event) {
  // The owner is being freed, so an error is logged instead of stopping the clean-up: the reasons
  // must still be deleted and this object closed.
  try {
    ::SetFieldEnabled(FField, true);
  } catch (Exception& e) {
    LogException(e);
  }
  FField->DeleteAttr(kFieldDisableReasonsAttr);
  CloseSelf(event);
}

// --- Unit routines ---

bool FindRecordController(TDataSet* DataSet, TDataSetRecordController*& Controller) {
  TEvent_FindRecordController data;
  SendEvent(DataSet, kEvFindRecordController, &data);
  Controller = data.Controller;
  return Controller != nullptr;
}

TDataSetRecordController* GetRecordController(TDataSet* DataSet) {
  TDataSetRecordController* controller = nullptr;
  if (!FindRecordController(DataSet, controller))
    controller = new TDataSetRecordController(DataSet);
  return controller;
}

void SetFieldEnabled(TField* Field, bool Enabled) {
  GetRecordController(Field->DataSet())->SetFieldEnabled(Field, Enabled);
}

bool IsFieldEnabled(TField* Field) {
  return GetRecordController(Field->DataSet())->IsFieldEnabled(Field);
}

bool GetFieldEnabled(TField* Field) {
  return Field != nullptr && !HasAttr(Field, kFieldDisabledAttr);
}

void SetFieldEnabled(TSBaseClass* Owner, const std::string& Reason, TField* Field, bool Enabled) {
  bool hasReasons = HasAttr(Field, kFieldDisableReasonsAttr);
  // A read-only record, a view-only dataset or a field that cannot be modified counts as another
  // cause here, so under those a first reason is not even recorded.
  if (!IsFieldEnabled(Field) && !hasReasons) return;
  if (Enabled) {
    RemoveAttrWord(Field, kFieldDisableReasonsAttr, Reason);
    // With reasons "calc;lock", withdrawing "calc" leaves "lock" and the field stays disabled;
    // withdrawing "lock" deletes the attribute and enables it.
    if (!HasAttr(Field, kFieldDisableReasonsAttr)) SetFieldEnabled(Field, true);
    return;
  }
  // Only the first reason ties the field to its owner. Objects that add further reasons get no
  // such tie and must withdraw theirs themselves.
  if (!hasReasons) new thEnableFieldOnClose(Owner, Field);  // frees itself
  AddAttrWord(Field, kFieldDisableReasonsAttr, Reason);
  SetFieldEnabled(Field, false);
}

void SetFieldRequiredByAlg(TField* Field, bool Required, const std::string& AlgorithmName) {
  bool was = IsFieldRequired(Field);
  if (Required) {
    AddAttrWord(Field, kFieldRequiredAlgsAttr, AlgorithmName);
  } else {
    RemoveAttrWord(Field, kFieldRequiredAlgsAttr, AlgorithmName);
  }
  // A second algorithm on a field that is already required, or any on a field with its own
  // Required flag, changes nothing visible and sends no notice.
  if (IsFieldRequired(Field) != was)
    GetRecordController(Field->DataSet())->UpdateDataSetLayout(false);
}

bool IsFieldRequired(TField* Field) {
  return Field->Required() || HasAttr(Field, kFieldRequiredAlgsAttr);
}

TDBFieldEnableRules GetDBFieldEnableRules(TField* Field) {
  // Both rules start as true, so a field about which no handler speaks up is enabled.
  TEvent_DBFieldEnableRules data{Field, true, true};
  SendEvent(GetAppEventList(), kEvDBFieldEnableRules, &data);
  return {data.Edit, data.Insert};
}

bool FindSubSchemaField(TField* Field, tpSubSchemaField*& SubSchemaField) {
  TEvent_FindSubSchemaField data{Field, nullptr};
  SendEventEx(GetAppEventList(), kEvFindSubSchemaField, &data,
              ProcToEventHandler(nullptr, &DefaultFindSubSchemaField));
  SubSchemaField = data.SubSchemaField;
  return SubSchemaField != nullptr;
}

bool TryGetScrollingDataSet(TDataSet* DataSet, TDataSet*& Scrolling) {
  // Makes a controller if the dataset has none yet, so merely asking can prepare an open dataset.
  TDataSetRecordController* scrolling = GetRecordController(DataSet)->get_Scrolling();
  Scrolling = scrolling != nullptr ? scrolling->DataSet() : nullptr;
  return Scrolling != nullptr;
}

bool TryGetEditingDataSet(TDataSet* DataSet, TDataSet*& Editing) {
  TDataSetRecordController* editing = GetRecordController(DataSet)->get_Editing();
  Editing = editing != nullptr ? editing->DataSet() : nullptr;
  return Editing != nullptr;
}

Variant GetDataSetAttrEx(TDataSet* DataSet, std::string_view Name) {
  Variant value = DataSet->get_Attr(Name);
  TDataSet* scrolling = nullptr;
  // Looks one dataset up and no further; an attribute that is present, even if it holds an empty
  // text, is not replaced.
  if (value.IsNull() && TryGetScrollingDataSet(DataSet, scrolling))
    value = scrolling->get_Attr(Name);
  return value;
}

void SelectiveRefresh(TDataSet* DataSet, bool& Changed) {
  TEvent_SelectiveRefresh data{DataSet, false};
  SendEventEx(DataSet, kEvSelectiveRefresh, &data,
              ProcToEventHandler(nullptr, &DefaultSelectiveRefresh));
  Changed = data.Changed;
}

bool IsDataSetInInputMode(TDataSet* DataSet) {
  Contract(DataSet != nullptr);
  if (Inserting(DataSet)) return true;
  TDataSetRecordController* controller = nullptr;
  return FindRecordController(DataSet, controller) &&
         (controller->PrepostState() == prepost_Process ||
          controller->PrepostState() == prepost_Preposted);
}
