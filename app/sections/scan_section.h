// The scans of a registration's document on its card: a frame (the scan
// container) with a label that shows how many scans the card's browser
// section selects and an action that adds one. Scans are REG_FILE rows of
// the registration; the browser section lists those of one document kind
// and the card's "Section_REG_FILE" section lists them all, so both follow
// when a scan is added. Refreshers (scan_section_refreshers.h) keep the
// count in step with the card's data.
#pragma once

#include <string>

#include "uiframework/forms/cards/card_handler.h"

class TAction;
class TLabel;
class TSection;
class TSection_RequestLimited;

inline constexpr char _SShowScans[] = "Показать сканы (%d)";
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

  // Shows the number of scans the browser section selects.
  void Refresh();
  // The count last shown.
  int ScanCount() const { return count_; }
  // Whether a scan may be added now.
  bool CanAddScan();
  // Saves a new card's record first (TRegistryPrepostClosure), then opens
  // the card of a new scan of this registration; the sections follow.
  void AddScan();

 private:
  void hnd_RefreshSection(TComEvent& Event);
  void on_LabelClick(TObject* Sender);
  void on_ActionExecute(TObject* Sender);
  void on_ActionUpdate(TObject* Sender);
  int32_t RegistrationKey();

  std::string requiredField_;
  TSection_RequestLimited* browserSection_;
  TSection* fileSection_;
  TAction* action_;
  TLabel* label_;
  int count_ = 0;
};
