// The warning panel of a Russian citizen's registration card: its two tests
// are the registration's user lock and its export lock.
#pragma once

#include "app/cards/reg_edit_warning.h"

class TFHRegКАEditWarning : public TFHRegEditWarning {
  KALO_CLASS(TFHRegКАEditWarning, TFHRegEditWarning)
 public:
  explicit TFHRegКАEditWarning(tCommonViewEditForm* Form);

 protected:
  // Both false while "КодРегРФ" is empty.
  bool IsLockedByUser() override;
  bool IsPassedToMinistry() override;
};
