// The scans of a registration's document on its card: a frame (the scan
// container) with a label that shows how many scans the card's browser
// section selects and an action that adds one. Scans are REG_FILE rows of
// the registration; the browser section lists those of one document kind
// and the card's "Section_REG_FILE" section lists them all, so both follow
// when a scan is added. Refreshers (scan_section_refreshers.h) keep the
// count in step with the card's data.
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TAction;
class TIdleClient;
class TButton;
class TField;
class TLabel;
class Variant;
class TSection;
class TSection_RequestLimited;

inline constexpr char _SShowScans[] = "Показать сканы (%d)";
// The document type of a migration card's scans: the registration card's
// stored layout selects them by this code.
inline constexpr int32_t kMigrationCardDocumentType = 104;
// The card's section of all the registration's files.
inline constexpr char kRegFileSectionName[] = "Section_REG_FILE";

class TFHScanSection : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHScanSection, TCommonViewEditFormHandler)
 public:
  // Form must hold the browser section BrowserSectionName (over REG_FILE),
  // the section kRegFileSectionName and the component ContainerName with
  // "Action_AddScan", "Label_ShowScans" and "BitBtn_AddScan" (contract).
  // Scans may be added once the card's RequiredField is filled. Freed with
  // Form.
  TFHScanSection(tCommonViewEditForm* Form, const std::string& RequiredField,
                 const std::string& ContainerName, const std::string& BrowserSectionName);
  ~TFHScanSection() override;

  // Shows the number of scans the browser section selects.
  void Refresh();
  // The count last shown.
  int ScanCount() const { return count_; }
  // Whether a scan may be added now.
  bool CanAddScan();
  // Asks the action whether a scan may be added and gives its answer to
  // the button, which has no action link of its own: at the start, at each
  // prepared record, at the card's pause after the required field changed,
  // and after a scan.
  void UpdateAction();
  // Saves a new card's record first (TRegistryPrepostClosure), then opens
  // the card of a new scan of this registration; the sections follow.
  void AddScan();

 private:
  void hnd_RefreshSection(TComEvent& Event);
  void on_LabelClick(TObject* Sender);
  void on_ActionExecute(TObject* Sender);
  void on_ActionUpdate(TObject* Sender);
  void on_ButtonClick(TObject* Sender);
  void hnd_PrepareRecord(TComEvent& Event);
  void RequiredFieldChanged(TField* Field, const Variant& Old, TChangeType Type);
  void IdleUpdate();
  int32_t RegistrationKey();

  std::string requiredField_;
  TSection_RequestLimited* browserSection_;
  TSection* fileSection_;
  TAction* action_;
  TButton* button_;
  TLabel* label_;
  TIdleClient* updateLater_ = nullptr;  // owned
  int count_ = 0;
};
