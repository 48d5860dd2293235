// A pre-registration typed by hand and one that came from an import show
// different parts of the card: the hand-typed one its input fields, the
// imported one what the import brought (with the authorities' codes).
#pragma once

#include "uiframework/forms/cards/card_handler.h"

class TFHResizerByContent;

// "ControlLoader_PredReg_Manual" is shown while "КодРежВвод" is 1,
// "ControlLoader_PredReg_Auto" and "ControlLoader_PredReg_AutoPage2"
// otherwise; switched when the card is shown and at every record
// preparation, after which the card takes the size of its content. A
// missing loader is left out.
class TFHKaloPredRegInputMode : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloPredRegInputMode, TCommonViewEditFormHandler)
 public:
  explicit TFHKaloPredRegInputMode(tCommonViewEditForm* Form);

 private:
  void SwitchPages();
  void hnd_Show(TComEvent& Event);
  void hnd_PrepareRecord(TComEvent& Event);

  TFHResizerByContent* resizer_;  // the card's
};
