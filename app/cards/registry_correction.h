// The correction of a registration that the state system has already
// received: the card's command enters a mode in which only the fields of
// the notification may change, the export lock is lifted for the card (and
// for the person and document cards opened from it), and the post records
// the reason of the change. The mode ends at the card's next scroll.
#pragma once

#include <string>
#include <vector>

#include "uiframework/forms/cards/card_handler.h"

class TButton;

inline constexpr char _SCorrectionReason[] = "Исправление допущенной ошибки";

// The fields that stay editable in a correction, besides the residence
// document's.
extern const std::vector<std::string> RegistryCorrectableFields;

class TRegistryCorrectionMode;

class TFHButtonLockedRegistryEdit : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHButtonLockedRegistryEdit, TCommonViewEditFormHandler)
 public:
  explicit TFHButtonLockedRegistryEdit(tCommonViewEditForm* Form);
  ~TFHButtonLockedRegistryEdit() override;

  // The button's state: with the standard import scheme, enabled while the
  // card may change a registration that is not user-locked and may be
  // corrected; with another scheme always (the command then says why it is
  // unavailable); never during a correction.
  void UpdateState();
  // The command: confirms, checks the scheme, enters the mode.
  void Execute();
  bool InCorrection() const { return mode_ != nullptr; }
  // Leaves the mode (the card's scroll does it).
  void LeaveCorrection();

 private:
  void ButtonClick(TObject* Sender);
  void hnd_PrepareRecord(TComEvent& Event);

  TButton* button_;
  TRegistryCorrectionMode* mode_ = nullptr;  // owned while correcting
};
