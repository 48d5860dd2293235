// The record controller of a dataset, as far as the dataset layer uses it:
// counted validation switches, whether the record may be changed, the
// pre-posting of a record being inserted, field presets of a new record, the
// prepare-record and validate-record notices, and the link to the
// controller of the dataset on which this one's record is edited.
//
// Controllers are never made by hand: GetRecordController finds the
// dataset's controller or makes it; it lives as long as its dataset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/variant.h"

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
  bool Strict = false;
  bool Forced = false;
};
using TFieldPresets = std::vector<TFieldPreset>;

// Find the controller of a dataset (on the dataset; data:
// TEvent_FindRecordController; the controller answers, handled).
inline constexpr std::string_view kEvFindRecordController = "URLZ8S7D";
// The current record was prepared (on the controller; no data; default:
// nothing here).
inline constexpr std::string_view kEvPrepareRecord = "5S5EFRTA1";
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
// True on a dataset while its controller refreshes it at idle time.
inline constexpr char kIdleRefreshingAttr[] = "87B7JIOVT";

class TDataSetRecordController;
struct TEvent_FindRecordController {
  TDataSetRecordController* Controller = nullptr;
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

class TDataSetRecordController : public TSBaseClass {
  KALO_CLASS(TDataSetRecordController, TSBaseClass)
 public:
  explicit TDataSetRecordController(TDataSet* DataSet);

  TDataSet* DataSet() const { return FDataSet; }

  void DisableValidation();
  // Contract: after a DisableValidation.
  void EnableValidation();
  bool IsValidationEnabled() const { return FValidationLocks == 0; }
  // Sends kEvValidateRecord while validation is enabled.
  void ValidateRecord();

  // Not read-only and not a pre-posted record being deleted.
  bool CanChangeRecord() const;
  bool RecordReadOnly() const { return FRecordReadOnly; }
  void SetRecordReadOnly(bool Value) { FRecordReadOnly = Value; }
  // Nothing while the dataset's controls are disabled; otherwise the record
  // starts editable and kEvPrepareRecord lets handlers decide again.
  void SendPrepareRecord();

  // A record being inserted is posted at once (forced, the required flags
  // lifted unless KeepRequired) and the dataset goes back into edit, marked
  // modified, so the card still has something to post or cancel. Nothing
  // when not inserting or when a pre-post is already under way or done.
  void PrepostData(bool KeepRequired);
  TPrepostState PrepostState() const { return FPrepostState; }

  // The new record is being made as a copy of another: it gets its
  // default, fixed and constrained presets but keeps the copied value of a
  // field with only a non-fixed one. A final post or a cancel ends it.
  void StartDoubling() { FDoubling = true; }
  bool Doubling() const { return FDoubling; }

  // Replaces a preset of the same field or appends it; a dataset that is
  // inserting gets the value at once.
  void AddPreset(const TFieldPreset& Preset);
  void RemovePreset(const std::string& FieldName);
  // kEvCollectPresets on the dataset.
  TFieldPresets GetAllPresets();
  // The effective presets, one a field in ascending name order: the first
  // fixed or constrained preset of the field, else its first one.
  TFieldPresets GetPresets(bool ForInsert);
  // The effective presets of those kinds go into the current record.
  void ApplyPresets(TFieldPresetKindSet Kinds);

  // The controller of the dataset on which this dataset's record is edited
  // (nil when none or when it was freed).
  TDataSetRecordController* get_Editing() const;
  // Contract: no controller is linked yet.
  void set_Editing(TDataSetRecordController* Controller);

 private:
  void hnd_Find(TComEvent& event);
  void hnd_AfterScroll(TComEvent& event);
  void hnd_AfterPost(TComEvent& event);
  void hnd_AfterCancel(TComEvent& event);
  void hnd_BeforePost(TComEvent& event);
  void hnd_NewRecord(TComEvent& event);
  static void DefaultCollect(void* self, TComEvent& event);
  static void DefaultCollectApp(void* self, TComEvent& event);

  TDataSet* FDataSet;
  TFieldPresets FPresets;
  bool FRecordReadOnly = false;
  TPrepostState FPrepostState = prepost_None;
  bool FDoubling = false;
  TDataSetRecordController* FEditing = nullptr;  // self-clearing
  uint32_t FValidationLocks = 0;
};

bool FindRecordController(TDataSet* DataSet, TDataSetRecordController*& Controller);
TDataSetRecordController* GetRecordController(TDataSet* DataSet);
// The dataset of the editing controller of DataSet's controller.
bool TryGetEditingDataSet(TDataSet* DataSet, TDataSet*& Editing);

struct TDBFieldEnableRules {
  bool Edit = true;
  bool Insert = true;
};
// What the application's handlers of kEvDBFieldEnableRules leave.
TDBFieldEnableRules GetDBFieldEnableRules(TField* Field);
