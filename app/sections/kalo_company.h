// The company card's list of host sides: a host side belongs to the
// registrations that name it, so the company card neither adds nor copies
// one.
#pragma once

#include "uiframework/forms/cards/card_handler.h"

class TFHKaloCompany : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHKaloCompany, TCommonViewEditFormHandler)
 public:
  // Guards Form's browser "TableBrowser_HOSTSIDE"; a card laid out without
  // that list has nothing to guard. Freed with Form.
  explicit TFHKaloCompany(tCommonViewEditForm* Form);

 private:
  // ROW_DOUBLE and ROW_INSERT of the browser are marked handled, so
  // nothing happens; other commands go on.
  void hnd_RowCommand(TComEvent& Event);
};
