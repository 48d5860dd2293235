// The question before a card is closed without saving what was typed.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

inline constexpr char _SConfirmCloseWithoutSaving[] =
    "Вы действительно хотите закрыть карточку без сохранения?";

// When the card closes with Cancel while its dataset is in edit, insert or
// set-key state, asks with Yes and No; No keeps the card open.
class TFHConfirmClose : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHConfirmClose, TCommonViewEditFormHandler)
 public:
  explicit TFHConfirmClose(tCommonViewEditForm* Form);

 private:
  void hnd_Close(TComEvent& Event);
};
