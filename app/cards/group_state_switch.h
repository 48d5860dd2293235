// The card of a group of guests ("V_GRUPP") shows the data of a Russian
// group or of a foreign one, by the group's state.
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TControl;

// "Panel_Russian" is visible while "КодГос-ва" is 172; "Panel_Foreign" and
// the frame of "КодКПП" otherwise; at creation and on every change of
// "КодГос-ва". The three controls must be on the card (contract).
class TFHGroupStateSwitch : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHGroupStateSwitch, TCommonViewEditFormHandler)
 public:
  explicit TFHGroupStateSwitch(tCommonViewEditForm* Form);

 private:
  void StateChanged(TField* Field, const Variant& Previous, TChangeType Change);

  TControl* russian_;
  TControl* foreign_;
  TControl* crossingPoint_;
};
