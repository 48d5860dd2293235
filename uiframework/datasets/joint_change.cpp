/*
 * Keeps a detail dataset and its masters in step through event handlers: events of the detail
 * prepost the masters or put them into edit, and events of a master post, delete, cancel or update
 * the detail. The constructor hooks the master sources and their datasets, and later changes of
 * sources move the hooks along. The bits in FChangeMode decide what most handlers do, while FBusy
 * silences the joint reactions as masters are preposted. Detail() has to be asked anew each time,
 * since in row-command mode the answer changes and may be nil.
 */
#include "uiframework/datasets/joint_change.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "uiframework/datasets/flag_scope.h"
#include "core/refs/obj_ref.h"
#include "descriptions/schema/schema_intf.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/record_doubling.h"
#include "uiframework/input/row_commands.h"
#include "uiframework/shell/row_command_access.h"

namespace {

// A closed or browsing dataset is not editing; a dataset setting a search key counts as editing.
bool Editing(TDataSet* DataSet) {
  TDataSetState state = DataSet->State();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

// Both table names must be obtainable, and they are compared case-sensitively: "ORDERS" matches
// "ORDERS" but not "Orders".
void DefaultSameRowCommand(void*, TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<TEvent_SameRowCommandDataSet*>(event.Data);
  std::string source, rowCommand;
  data->Result = TryGetTableName(data->Source, source) &&
                 TryGetTableName(data->RowCommandDataSet, rowCommand) && source == rowCommand;
}

}  // namespace

TMasterDetailDataChangeHandler::TMasterDetailDataChangeHandler(TDataSet* DataSet,
                                                               bool RowCommandMode)
    : FRowCommandMode(RowCommandMode), FDataSet(DataSet) {
  // The attribute holds only the address as a number, which keeps nothing alive; the destructor
  // has to clear it, or GetMasterDetailDataChangeHandler would return a dead handler.
  DataSet->set_Attr(kDataChangeHandlerAttr,
                    Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(this))));
  // Must precede the loop, which reads the master sources through this reference.
  AssignObjRef(this, FMasterDetailHandler, GetMasterDetailHandler(DataSet));
  for (TDataSource* source : FMasterDetailHandler->MasterSources()) {
    // Hooked even while the source has no dataset, so that one assigned later is noticed.
    InstallEventHandler(source, kEvSourceSetDataSet,
                        TComEventHandler::Bind<&TMasterDetailDataChangeHandler::hnd_SourceSetDataSet>(this));
    if (source->DataSet() != nullptr) SetupMasterHandlers(source->DataSet(), true);
  }
  // Closing before the dataset is freed matters because the destructor still writes to the
  // dataset.
  InstallEventHandler(DataSet, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvMasterSourceAdded,
                      TComEventHandler::Bind<&TMasterDetailDataChangeHandler::hnd_SourceAdded>(this));
  InstallEventHandler(DataSet, kEvMasterSourceRemoved,
                      TComEventHandler::Bind<&TMasterDetailDataChangeHandler::hnd_SourceRemoved>(this));
  if (RowCommandMode) {
    InstallEventHandler(
        DataSet, kEvRowCommandDataSetMade,
        TComEventHandler::Bind<&TMasterDetailDataChangeHandler::hnd_PrepareRowCommand>(this));
  } else {
    SetupDetailHandlers(DataSet, true);
  }
  InstallEventHandler(GetRecordController(DataSet), kEvPrepareRecord,
                      TComEventHandler::Bind<&TMasterDetailDataChangeHandler::hnd_RecordPrepared>(this));
}

TMasterDetailDataChangeHandler::~TMasterDetailDataChangeHandler() {
  FDataSet->set_Attr(kDataChangeHandlerAttr, Null());
}

// Nil in row-command mode means that no dataset is being edited, so callers check the result
// before using it.
TDataSet* TMasterDetailDataChangeHandler::Detail() const {
  if (!FRowCommandMode) return FDataSet;
  TDataSet* editing = nullptr;
  TryGetEditingDataSet(FDataSet, editing);
  return editing;
}

// Read from the sources on each call and not from FMasterDataSets, which only records where
// handlers sit. Sources without a dataset are skipped, and a dataset behind two sources is listed
// twice. Once the master-detail handler is gone the list is empty.
std::vector<TDataSet*> TMasterDetailDataChangeHandler::Masters() const {
  std::vector<TDataSet*> masters;
  if (FMasterDetailHandler == nullptr) return masters;
  for (TDataSource* source : FMasterDetailHandler->MasterSources())
    if (source->DataSet() != nullptr) masters.push_back(source->DataSet());
  return masters;
}

void TMasterDetailDataChangeHandler::PutMastersIntoEdit(bool MarkModified) {
  for (TDataSet* master : Masters()) {
    // A master that is already editing or inserting keeps its state. The modified mark comes after
    // Edit, which starts a record as unmodified.
    if (!Editing(master)) master->Edit();
    if (MarkModified) master->SetModified(true);
  }
}

void TMasterDetailDataChangeHandler::SetChangeMode(TMasterDetailChangeModeSet Value) {
  if (Value == FChangeMode) return;
  const bool wasJoint = Has(mdcmJointChange);
  // Stored before the flags are applied, because Has reads it. Going from 0x01 to 0xFE newly sets
  // bit 0x04, so the masters of a detail being edited go into edit below; going from 0xFE to 0x04
  // was joint already and leaves them alone. Without a detail the mode is still kept for later
  // events.
  FChangeMode = Value;
  TDataSet* detail = Detail();
  if (detail == nullptr) return;
  ApplyReadOnlyFlags();
  ApplyRequiredFlags();
  if (!wasJoint && Has(mdcmJointChange) && Editing(detail)) PutMastersIntoEdit(detail->Modified());
}

// In row-command mode DataSet is the command's dataset and not FDataSet, which is why the handlers
// take their dataset from the event or from Detail().
void TMasterDetailDataChangeHandler::SetupDetailHandlers(TDataSet* DataSet, bool Install) {
  using H = TMasterDetailDataChangeHandler;
  SetupEventHandler(DataSet, kEvBeforeInsert, TComEventHandler::Bind<&H::hnd_DetailBeforeInsert>(this),
                    Install);
  SetupEventHandler(DataSet, kEvBeforePost, TComEventHandler::Bind<&H::hnd_DetailBeforePost>(this),
                    Install);
  SetupEventHandler(DataSet, kEvDataEvent, TComEventHandler::Bind<&H::hnd_DetailDataEvent>(this),
                    Install);
  SetupEventHandler(DataSet, kEvAfterOpen, TComEventHandler::Bind<&H::hnd_DetailAfterOpen>(this),
                    Install);
}

void TMasterDetailDataChangeHandler::SetupMasterHandlers(TDataSet* Master, bool Install) {
  auto known = std::find(FMasterDataSets.begin(), FMasterDataSets.end(), Master);
  // Leaves when there is nothing to change: installing on a known master or removing from an
  // unknown one. Two sources showing the same master therefore install one set of handlers, and
  // each event is handled once.
  if ((known != FMasterDataSets.end()) == Install) return;
  if (Install) {
    FMasterDataSets.push_back(Master);
  } else {
    FMasterDataSets.erase(known);
  }
  using H = TMasterDetailDataChangeHandler;
  SetupEventHandler(Master, kEvAfterPost, TComEventHandler::Bind<&H::hnd_MasterAfterPost>(this),
                    Install);
  SetupEventHandler(Master, kEvAfterInsert, TComEventHandler::Bind<&H::hnd_MasterAfterInsert>(this),
                    Install);
  SetupEventHandler(Master, kEvAfterCancel, TComEventHandler::Bind<&H::hnd_MasterAfterCancel>(this),
                    Install);
  SetupEventHandler(Master, kEvDataEvent, TComEventHandler::Bind<&H::hnd_MasterDataEvent>(this),
                    Install);
  // This event is hooked on the master's record controller, not on the dataset as the four above
  // are.
  SetupEventHandler(GetRecordController(Master), kEvPrepareRecord,
                    TComEventHandler::Bind<&H::hnd_MasterRecordPrepared>(this), Install);
}

// Only ever sets the read-only mark, and one master whose record cannot be changed is enough.
// Lifting the mark is left to hnd_DetailAfterOpen and hnd_MasterRecordPrepared, which do it just
// before calling this.
void TMasterDetailDataChangeHandler::ApplyReadOnlyFlags() {
  if (!Has(mdcmUseMasterReadOnlyFlags) && !Has(mdcmUseSelfReadOnlyFlags)) return;
  TDataSet* detail = Detail();
  if (detail == nullptr) return;
  TDataSetRecordController* controller = GetRecordController(detail);
  if (!Has(mdcmUseMasterReadOnlyFlags) || !controller->CanChangeRecord()) return;
  for (TDataSet* master : Masters()) {
    if (GetRecordController(master)->CanChangeRecord()) continue;
    controller->SetRecordReadOnly(true);
    return;
  }
}

void TMasterDetailDataChangeHandler::ApplyRequiredFlags() {
  TDataSet* detail = Detail();
  // A closed detail is passed over; hnd_DetailAfterOpen applies the flags once it is open.
  if (!Has(mdcmRemoveRequiredFlags) || detail == nullptr || !detail->Active()) return;
  for (int i = 0; i < detail->FieldCount(); ++i) detail->Fields()->Fields(i)->SetRequired(false);
}

// Tells whether the record holds anything besides fields with constrained presets, which are
// ignored. An empty field whose description has cascading delete and a master table makes the
// answer false at once, whatever the others hold. With a preset ORDER_ID, an empty cascading
// ITEM_ID and a filled NOTE the result is false; if ITEM_ID does not cascade, NOTE makes it true.
// With no filled field it is false.
bool TMasterDetailDataChangeHandler::IsNeededDataExists(TDataSet* DataSet) {
  TFieldPresets presets = GetRecordController(DataSet)->GetPresets(DataSet->State() == dsInsert);
  auto preset = [&](const std::string& name) {
    return std::any_of(presets.begin(), presets.end(), [&](const TFieldPreset& p) {
      return p.Kind == fpkConstrained && p.FieldName == name;
    });
  };
  bool result = false;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (preset(field->FieldName())) continue;
    const bool hasData = IsDataExists(field);
    ComPtr<IFieldSpec> spec;
    if (!hasData && TryExtractFieldSpec(field, spec) && spec->GetUseCascadingDelete() &&
        spec->GetMasterTableSpec())
      return false;
    result = result || hasData;
  }
  return result;
}

void TMasterDetailDataChangeHandler::hnd_SourceAdded(TComEvent& event) {
  TDataSource* source = static_cast<TEvent_MasterDataSource*>(event.Data)->DataSource;
  InstallEventHandler(source, kEvSourceSetDataSet,
                      TComEventHandler::Bind<&TMasterDetailDataChangeHandler::hnd_SourceSetDataSet>(this));
  if (source->DataSet() != nullptr) SetupMasterHandlers(source->DataSet(), true);
}

void TMasterDetailDataChangeHandler::hnd_SourceRemoved(TComEvent& event) {
  TDataSource* source = static_cast<TEvent_MasterDataSource*>(event.Data)->DataSource;
  RemoveEventHandler(source, kEvSourceSetDataSet,
                     TComEventHandler::Bind<&TMasterDetailDataChangeHandler::hnd_SourceSetDataSet>(this));
  if (source->DataSet() != nullptr) SetupMasterHandlers(source->DataSet(), false);
}

void TMasterDetailDataChangeHandler::hnd_SourceSetDataSet(TComEvent& event) {
  auto* source = static_cast<TDataSource*>(EventObject(event));
  // Before PassEvent the source still shows its old dataset, afterwards the new one. Unhooking has
  // to come first, or the old dataset would keep handlers that nothing here could find through the
  // source.
  if (source != nullptr && source->DataSet() != nullptr) SetupMasterHandlers(source->DataSet(), false);
  PassEvent(event);
  if (source != nullptr && source->DataSet() != nullptr) SetupMasterHandlers(source->DataSet(), true);
}

void TMasterDetailDataChangeHandler::hnd_PrepareRowCommand(TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<TEvent_RowCommand*>(event.Data);
  // Checked after PassEvent, as the other handlers may be what supplies the dataset.
  if (data->NewDataSet == nullptr) return;
  TEvent_SameRowCommandDataSet same{data->DataSet, data->NewDataSet, false};
  // Other handlers may decide whether the datasets belong together; comparing table names is only
  // the default.
  SendEventEx(data->NewDataSet, kEvSameRowCommandDataSet, &same,
              ProcToEventHandler(nullptr, &DefaultSameRowCommand));
  if (same.Result) SetupDetailHandlers(data->NewDataSet, true);
}

void TMasterDetailDataChangeHandler::hnd_RecordPrepared(TComEvent& event) {
  PassEvent(event);
  // Runs after the rest of the chain has prepared the record, so the masters' restriction is laid
  // over the result.
  ApplyReadOnlyFlags();
}

void TMasterDetailDataChangeHandler::hnd_DetailBeforeInsert(TComEvent&) {
  if (Has(mdcmPresetOnInsert) && Detail() != nullptr) PrepostMasters(Detail());
}

void TMasterDetailDataChangeHandler::hnd_DetailBeforePost(TComEvent& event) {
  auto* posting = static_cast<TDataSet*>(EventObject(event));
  // The dataset comes from the event, and only a new record needs its masters posted first;
  // posting an edited one changes nothing here.
  if (!Has(mdcmPresetOnPost) || posting == nullptr || posting->State() != dsInsert) return;
  // Preposting a master can raise its after-post event, and hnd_MasterAfterPost would then post
  // the detail that is already being posted. The flag stops that, and it also keeps the preset
  // changes below from putting the masters back into edit.
  TFlagScope busy(FBusy);
  for (TDataSet* master : Masters()) GetRecordController(master)->PrepostData(false);
  // Applied after the masters are posted, so that the constrained values can come from the posted
  // master records.
  GetRecordController(posting)->ApplyPresets(PresetKindBit(fpkConstrained));
}

void TMasterDetailDataChangeHandler::hnd_DetailDataEvent(TComEvent& event) {
  if (!Has(mdcmJointChange) || FBusy) return;
  auto* changed = static_cast<TDataSet*>(EventObject(event));
  if (changed == nullptr) return;
  switch (static_cast<TEvent_DataSet_DataEvent*>(event.Data)->Event) {
    case deFieldChange:
      // A changed field marks the masters as modified, but changes made while the controls are
      // disabled are passed over.
      if (!changed->ControlsDisabled()) PutMastersIntoEdit(true);
      break;
    case deUpdateState:
      // Merely entering edit opens the masters without marking them modified; the mark follows
      // with the first field change.
      if (Editing(changed)) PutMastersIntoEdit(false);
      break;
    default:
      break;
  }
}

void TMasterDetailDataChangeHandler::hnd_DetailAfterOpen(TComEvent& event) {
  PassEvent(event);
  // The mark is lifted before ApplyReadOnlyFlags; in the reverse order, a restriction taken from a
  // master would be lost.
  if (Has(mdcmUseSelfReadOnlyFlags) && Detail() != nullptr)
    GetRecordController(Detail())->SetRecordReadOnly(false);
  ApplyReadOnlyFlags();
  ApplyRequiredFlags();
  PrepareDoubling();
}

// The detail may already be open when the master starts inserting, or may open afterwards;
// hnd_DetailAfterOpen covers the second order.
void TMasterDetailDataChangeHandler::hnd_MasterAfterInsert(TComEvent&) { PrepareDoubling(); }

void TMasterDetailDataChangeHandler::PrepareDoubling() {
  std::vector<TDataSet*> masters = Masters();
  TDataSet* detail = Detail();
  TRecordDoublingHandler* doubling = nullptr;
  // Sources and datasets are counted separately, so a second source without a dataset also
  // prevents the copy.
  if (!Has(mdcmJointChange) || FMasterDetailHandler == nullptr ||
      FMasterDetailHandler->MasterSources().size() != 1 || masters.size() != 1 ||
      masters[0]->State() != dsInsert || !TryGetDoublingHandler(masters[0], doubling) ||
      detail == nullptr || !detail->Active())
    return;
  try {
    PrepareRecordDoubling(doubling, detail);
  } catch (const EAccessDenied&) {
    // The user may not read the old detail: the new one starts empty.
  }
}

// With mdcmDelEmpty, an edited and modified detail left without needed data is deleted. Otherwise
// CheckBrowseMode ends the edit, posting a modified record and cancelling an untouched one.
// mdcmIgnoreEmpty narrows that to modified details with needed data: under 0xFE, a new detail left
// blank meets neither branch and stays as it is.
void TMasterDetailDataChangeHandler::hnd_MasterAfterPost(TComEvent& event) {
  TDataSet* detail = Detail();
  if (!Has(mdcmJointChange) || FBusy || detail == nullptr) return;
  auto* master = static_cast<TDataSet*>(EventObject(event));
  try {
    if (Has(mdcmDelEmpty) && detail->State() == dsEdit && detail->Modified() &&
        !IsNeededDataExists(detail)) {
      detail->Delete();
    } else if (!Has(mdcmIgnoreEmpty) ||
               (Editing(detail) && detail->Modified() && IsNeededDataExists(detail))) {
      detail->CheckBrowseMode();
    }
  } catch (...) {
    // The unit is not saved: the master stays open for the user's fix.
    if (master != nullptr) {
      master->Edit();
      // Marked as modified so that the next post is carried out even if the user changes nothing
      // more in the master.
      master->SetModified(true);
    }
    throw;
  }
}

// Does not look at the mode, so a cancelled master cancels an edited detail even without joint
// change, unless the master's controls are disabled.
void TMasterDetailDataChangeHandler::hnd_MasterAfterCancel(TComEvent& event) {
  TDataSet* detail = Detail();
  auto* master = static_cast<TDataSet*>(EventObject(event));
  if (detail != nullptr && Editing(detail) && master != nullptr && !master->ControlsDisabled())
    detail->Cancel();
}

void TMasterDetailDataChangeHandler::hnd_MasterDataEvent(TComEvent& event) {
  TDataSet* detail = Detail();
  if (!Has(mdcmJointChange) || FBusy || detail == nullptr || !Editing(detail)) return;
  // When the master is told to collect pending input from its controls, the detail does the same,
  // so text still being typed there reaches its fields.
  if (static_cast<TEvent_DataSet_DataEvent*>(event.Data)->Event == deUpdateRecord)
    detail->UpdateRecord();
}

void TMasterDetailDataChangeHandler::hnd_MasterRecordPrepared(TComEvent& event) {
  PassEvent(event);
  TDataSet* detail = Detail();
  // The mark may come from the previous master record, and ApplyReadOnlyFlags cannot remove it.
  // Moving from a locked master record to a changeable one frees the detail here; moving to
  // another locked one sets the mark again below.
  if (Has(mdcmUseMasterReadOnlyFlags) && detail != nullptr)
    GetRecordController(detail)->SetRecordReadOnly(false);
  ApplyReadOnlyFlags();
}

TMasterDetailDataChangeHandler* GetMasterDetailDataChangeHandler(TDataSet* DataSet) {
  Variant address = DataSet->get_Attr(kDataChangeHandlerAttr);
  // The destructor leaves Null in the attribute; Null and Empty both mean that there is no
  // handler.
  if (address.IsNull() || address.IsEmpty()) return nullptr;
  return reinterpret_cast<TMasterDetailDataChangeHandler*>(static_cast<intptr_t>(address.ToInt64()));
}
