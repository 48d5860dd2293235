// What a Russian citizen's registration card starts with: the hotel's
// actual address as the address of registration on every new record, and
// the first focus where the clerk types next (the room when the hotel has
// one actual address, the address of registration when it has several).
#pragma once

#include "uiframework/forms/cards/card_handler.h"

class TFHRFRegAddressPreset : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRFRegAddressPreset, TCommonViewEditFormHandler)
 public:
  // Presets a record already in insert state at once.
  explicit TFHRFRegAddressPreset(tCommonViewEditForm* Form);

 private:
  void hnd_NewRecord(TComEvent& Event);
};

// Runs once, when the card is first shown, and then frees itself.
class TFHFocusFields : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHFocusFields, TCommonViewEditFormHandler)
 public:
  explicit TFHFocusFields(tCommonViewEditForm* Form);

 private:
  void hnd_Show(TComEvent& Event);
};
