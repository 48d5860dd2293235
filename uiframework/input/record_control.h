// The record controller of a dataset: the one place that decides, for the
// dataset's current record, which fields the user may type into (schema
// enable rules, presets that fix a value, reasons for which other objects
// disabled a field), which fields are required, whether the record may be
// changed at all, which values a new record starts with, whether validation
// runs, the pre-posted state of a new record written before its card was
// confirmed, and the prepare-record notice that tells form handlers,
// sections and dependent views to adjust the card. After a commit of its
// connection it refreshes the dataset at idle time.
//
// Controllers are never made by hand: GetRecordController finds the
// dataset's controller ("URLZ8S7D") or makes it; it lives as long as its
// dataset. Per-field state lives in attributes of the TField:
//   "H1B5ROR61"  present: the controller disabled the field;
//   "4E4Q13YZE"  reasons for which outside objects disabled it (";" list);
//   "8KGDIGHWE"  algorithms that make it required (";" list).
// Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/variant.h"

class TIdleClient;
class TRecordCache;
class tpSubSchemaField;

enum TFieldPresetKind : uint8_t { fpkNonFixed, fpkDefault, fpkFixed, fpkConstrained };
// Bit n stands for the kind of ordinal n.
using TFieldPresetKindSet = uint8_t;
constexpr TFieldPresetKindSet PresetKindBit(TFieldPresetKind Kind) {
  return static_cast<TFieldPresetKindSet>(1u << Kind);
}
inline constexpr TFieldPresetKindSet kAllPresetKinds = 0x0F;

enum TPrepostState : uint8_t {
  prepost_None,
  prepost_Process,
  prepost_Preposted,
  prepost_DeletingPreposted
};

// A value that a field of a new record is to receive, and how firmly.
struct TFieldPreset {
  std::string FieldName;  // compared case-sensitively
  Variant Value;
  TFieldPresetKind Kind = fpkDefault;
  // When a new record is prepared, every other preset of the field must
  // carry the same value.
  bool Strict = false;
  // Kept for a new record even when the schema lets nobody input the field.
  bool Forced = false;
};
using TFieldPresets = std::vector<TFieldPreset>;

// Find the controller of a dataset (on the dataset; data:
// TEvent_FindRecordController; the controller answers, handled).
inline constexpr std::string_view kEvFindRecordController = "URLZ8S7D";
// The current record is to be prepared (on the controller; no data;
// default: ResetForActiveRecord unless view-only). Handlers start from an
// editable record and may set it read-only again.
inline constexpr std::string_view kEvPrepareRecord = "5S5EFRTA1";
// Validate a field (on the controller; data: TEvent_ValidateField).
inline constexpr std::string_view kEvValidateField = "6TES88WXL";
// Validate the record (on the controller; data: TEvent_DataSet_Notify).
inline constexpr std::string_view kEvValidateRecord = "5R973G3I1";
// Presets of a new record being collected (on the dataset; data:
// TEvent_CollectPresets; default: the application's "30HOE783E" with the
// same data, whose default adds the controller's own presets).
inline constexpr std::string_view kEvCollectPresets = "CICFA01IX";
inline constexpr std::string_view kEvCollectAppPresets = "30HOE783E";
// The enable rules of a field (application; data: TEvent_DBFieldEnableRules,
// both rules true beforehand; no default).
inline constexpr std::string_view kEvDBFieldEnableRules = "IXTTUEQBT";
// A new controller meets its open dataset for the first time (application;
// data: TEvent_RecordController): handlers install validators, presets and
// states by the dataset's table. Sent once per controller.
inline constexpr std::string_view kEvPrepareRecordController = "I4CW6EQWP";
// The subschema field behind a dataset field (application; data:
// TEvent_FindSubSchemaField; default: the field of the same number in the
// dataset's subschema).
inline constexpr std::string_view kEvFindSubSchemaField = "CRJLGPLAX";

// True on a dataset while its controller refreshes it at idle time.
inline constexpr char kIdleRefreshingAttr[] = "87B7JIOVT";
inline constexpr char kFieldDisabledAttr[] = "H1B5ROR61";
inline constexpr char kFieldDisableReasonsAttr[] = "4E4Q13YZE";
inline constexpr char kFieldRequiredAlgsAttr[] = "8KGDIGHWE";

inline constexpr char _SPresetConflict[] = "Невозможно ввести запись со значением %s = %s";
inline constexpr char _SPrepostedRecordKept[] = "Запись внесена в БД.";

class TDataSetRecordController;
struct TEvent_FindRecordController {
  TDataSetRecordController* Controller = nullptr;
};
struct TEvent_RecordController {
  TDataSetRecordController* Controller = nullptr;
};
struct TEvent_ValidateField {
  TField* Field = nullptr;
  TObject* Control = nullptr;
  bool ShowHint = false;
};
struct TEvent_CollectPresets {
  TDataSet* DataSet = nullptr;
  TFieldPresets* Presets = nullptr;
};
struct TEvent_DBFieldEnableRules {
  TField* Field = nullptr;
  bool Edit = true;    // rkEdit: an existing record being edited
  bool Insert = true;  // rkInsert: a record being inserted
};
struct TEvent_FindSubSchemaField {
  TField* Field = nullptr;
  tpSubSchemaField* SubSchemaField = nullptr;
};

class TDataSetRecordController : public TSBaseClass {
  KALO_CLASS(TDataSetRecordController, TSBaseClass)
 public:
  // Made by GetRecordController only. Asks the application once to prepare
  // the controller as soon as the dataset is open.
  explicit TDataSetRecordController(TDataSet* DataSet);

  TDataSet* DataSet() const { return FDataSet; }

  // --- Fields ---
  // Ignored for a field of another dataset, and for a disabling while the
  // dataset is view-only (a view-only dataset keeps no per-field state).
  // A change notifies the layout.
  void SetFieldEnabled(TField* Field, bool Enabled);
  // Not disabled by the controller, modifiable, and the record neither
  // read-only nor view-only.
  bool IsFieldEnabled(TField* Field) const;

  // --- Record states ---
  // Not read-only, not view-only, not a pre-posted record being deleted.
  bool CanChangeRecord() const;
  bool ViewOnly() const { return FViewOnly; }
  void SetViewOnly(bool Value);
  bool RecordReadOnly() const { return FRecordReadOnly; }
  void SetRecordReadOnly(bool Value);
  // Nothing while the dataset's controls are disabled; otherwise the record
  // starts editable and kEvPrepareRecord lets handlers decide again. One
  // layout notice at most.
  void SendPrepareRecord();
  // Enables every field by its schema rules for the current state, then
  // disables the fields that fixed and constrained presets hold (on an
  // existing record: only while the field still holds the preset's value).
  // Nothing while the dataset's controls are disabled.
  void ResetForActiveRecord();

  // --- Layout notices ---
  // Notes that the bound controls must re-read enabled, read-only and
  // required states; delivers the notice (deLayoutChange) now when Force or
  // outside BeginUpdate/EndUpdate.
  void UpdateDataSetLayout(bool Force);
  void BeginUpdate() { ++FUpdateCount; }
  // The outermost EndUpdate delivers a pending notice.
  void EndUpdate();

  // --- Validation ---
  void DisableValidation();
  // Contract: after a DisableValidation.
  void EnableValidation();
  bool IsValidationEnabled() const { return FValidationLocks == 0; }
  // kEvValidateField while validation is enabled. ShowHint: the validator
  // shows its rejection at Control instead of raising it to the caller.
  void ValidateField(TField* Field, bool ShowHint, TObject* Control);
  // kEvValidateRecord while validation is enabled.
  void ValidateRecord();

  // --- Pre-posting ---
  // A record being inserted is posted at once (forced, the required flags
  // lifted unless KeepRequired) and the dataset goes back into edit, marked
  // modified, so the card still has something to post or cancel. Nothing
  // when not inserting or when a pre-post is already under way or done. A
  // failure leaves prepost_None and passes on.
  void PrepostData(bool KeepRequired);
  TPrepostState PrepostState() const { return FPrepostState; }
  void SwitchToPrepostedMode();
  // Set by the owner of a registration table: cancelling the card deletes
  // a pre-posted record instead of keeping it (with a warning).
  bool DeletePrepostedOnCancel = false;
  // The new record is a copy of another: fpkNonFixed presets stay away.
  void StartDoubling() { FDoubling = true; }
  bool Doubling() const { return FDoubling; }

  // --- Presets ---
  // Replaces a preset of the same field or appends it; a dataset that is
  // inserting gets the value at once.
  void AddPreset(const TFieldPreset& Preset);
  // Removes the first preset of that field.
  void RemovePreset(const std::string& FieldName);
  const TFieldPresets& Presets() const { return FPresets; }
  // kEvCollectPresets on the dataset.
  TFieldPresets GetAllPresets();
  // The effective presets, one a field in ascending name order, including
  // those of the scrolling controller: the first fixed or constrained one of
  // a field, else its first. ForInsert drops unforced presets of fields the
  // schema lets nobody input. Inserting, a strict preset that meets another
  // value of its field raises EError _SPresetConflict.
  TFieldPresets GetPresets(bool ForInsert);
  // The preset's value into Field (nil: the field of the preset's name; a
  // missing field is skipped). A value the field refuses is skipped silently.
  void ApplyPreset(TField* Field, const TFieldPreset& Preset);
  // The effective presets of those kinds go into the current record.
  void ApplyPresets(TFieldPresetKindSet Kinds);

  // --- Linked controllers ---
  // The controller of the dataset on which this dataset's record is edited
  // in a card (editing), or of the list this dataset was opened from
  // (scrolling); nil when none, of the other kind, or freed.
  TDataSetRecordController* get_Editing() const;
  TDataSetRecordController* get_Scrolling() const;
  // Contract: no controller is linked yet.
  void set_Editing(TDataSetRecordController* Controller);
  void set_Scrolling(TDataSetRecordController* Controller);

  // --- Idle refresh ---
  // Switched on by a commit of the connection, run by the idle manager.
  TIdleClient* IdleClient() const { return FIdleClient; }
  int32_t RefreshDepth() const { return FRefreshDepth; }

 protected:
  ~TDataSetRecordController() override;

 private:
  void SetRCRef(TDataSetRecordController* Controller, bool IsEditing);
  void DoAfterOpen();
  void DoSetViewOnly();
  void IdleRefresh();
  void CollectPresets(TFieldPresets& All, bool ForInsert);
  void CheckStrictPresets(const TFieldPreset* Begin, const TFieldPreset* End);

  void hnd_Find(TComEvent& event);
  void hnd_AfterOpen(TComEvent& event);
  void hnd_AfterScroll(TComEvent& event);
  void hnd_AfterPost(TComEvent& event);
  void hnd_AfterCancel(TComEvent& event);
  void hnd_AfterDelete(TComEvent& event);
  void hnd_BeforePost(TComEvent& event);
  void hnd_BeforeEdit(TComEvent& event);
  void hnd_NewRecord(TComEvent& event);
  void hnd_ControlsDisabled(TComEvent& event);
  void hnd_ControlsEnabled(TComEvent& event);
  void hnd_FinishTransaction(TComEvent& event);
  void default_PrepareRecord(TComEvent& event);
  static void DefaultCollect(void* self, TComEvent& event);
  static void DefaultCollectApp(void* self, TComEvent& event);

  TDataSet* FDataSet;
  int32_t FUpdateCount = 0;
  TFieldPresets FPresets;
  bool FViewOnly = false;
  bool FRecordReadOnly = false;
  bool FLayoutChangePending = false;
  bool FPrepared = false;
  TDataSetRecordController* FLinked = nullptr;  // self-clearing
  bool FLinkIsEditing = false;
  TPrepostState FPrepostState = prepost_None;
  int32_t FRefreshDepth = 0;
  TIdleClient* FIdleClient = nullptr;    // owned
  TRecordCache* FRecordCache = nullptr;  // owned
  uint32_t FValidationLocks = 0;
  bool FDoubling = false;
};

// While it lives, Controller validates nothing; validation comes back
// however the scope ends (an exception included).
class TValidationPause {
 public:
  explicit TValidationPause(TDataSetRecordController* Controller) : controller_(Controller) {
    controller_->DisableValidation();
  }
  ~TValidationPause() { controller_->EnableValidation(); }
  TValidationPause(const TValidationPause&) = delete;
  TValidationPause& operator=(const TValidationPause&) = delete;

 private:
  TDataSetRecordController* controller_;
};

// Binds one field's reason list to the life of the object that first
// disabled the field under a reason: when that object goes, the field is
// enabled and its reasons forgotten. Frees itself with the field or owner.
class thEnableFieldOnClose : public TSBaseClass {
  KALO_CLASS(thEnableFieldOnClose, TSBaseClass)
 public:
  thEnableFieldOnClose(TSBaseClass* Owner, TField* Field);
  TField* Field() const { return FField; }

 private:
  void hnd_OwnerFree(TComEvent& event);
  TField* FField;
};

bool FindRecordController(TDataSet* DataSet, TDataSetRecordController*& Controller);
TDataSetRecordController* GetRecordController(TDataSet* DataSet);

// The field's dataset's controller decides.
void SetFieldEnabled(TField* Field, bool Enabled);
bool IsFieldEnabled(TField* Field);
// False for nil; otherwise whether the controller left the field enabled.
bool GetFieldEnabled(TField* Field);
// Lets several objects disable one field independently, each under a reason
// word; the field is enabled again when every reason is withdrawn, or when
// the object that disabled it first is freed. Nothing when the field is
// disabled for another cause and carries no reasons.
void SetFieldEnabled(TSBaseClass* Owner, const std::string& Reason, TField* Field, bool Enabled);
// Adds or removes the algorithm's name in the field's required list; a
// change of IsFieldRequired notifies the layout.
void SetFieldRequiredByAlg(TField* Field, bool Required, const std::string& AlgorithmName);
// The field's Required flag, or some algorithm requires it.
bool IsFieldRequired(TField* Field);

// What the application's handlers of kEvDBFieldEnableRules leave.
struct TDBFieldEnableRules {
  bool Edit = true;
  bool Insert = true;
};
TDBFieldEnableRules GetDBFieldEnableRules(TField* Field);
// kEvFindSubSchemaField; true when a subschema field was given.
bool FindSubSchemaField(TField* Field, tpSubSchemaField*& SubSchemaField);

// The dataset of the scrolling / editing controller of DataSet's controller.
bool TryGetScrollingDataSet(TDataSet* DataSet, TDataSet*& Scrolling);
bool TryGetEditingDataSet(TDataSet* DataSet, TDataSet*& Editing);
// The dataset's attribute; when it is Null, the scrolling dataset's.
Variant GetDataSetAttrEx(TDataSet* DataSet, std::string_view Name);
// kEvSelectiveRefresh on the dataset with TEvent_SelectiveRefresh; the
// default refreshes datasets that offer IDataSetSafeRefresh and keeps the
// values typed into a record being edited.
void SelectiveRefresh(TDataSet* DataSet, bool& Changed);
// Contract: a dataset. Inserting, or a record being pre-posted or
// pre-posted (the controller is found, never made).
bool IsDataSetInInputMode(TDataSet* DataSet);

// ";"-separated word lists in attributes: adding stores the word alone when
// the attribute is absent, else appends ";" + word unless an equal part is
// there; removing drops every equal part and deletes an attribute that
// becomes empty.
void AddAttrWord(TSBaseClass* Object, std::string_view Name, const std::string& Word);
void RemoveAttrWord(TSBaseClass* Object, std::string_view Name, const std::string& Word);
