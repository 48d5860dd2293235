// The warning panel of the foreign guest's registration card: its two tests
// are the registration's user lock and its export lock.
#pragma once

#include "app/cards/reg_edit_warning.h"

class TFHRegistryEditWarning : public TFHRegEditWarning {
  KALO_CLASS(TFHRegistryEditWarning, TFHRegEditWarning)
 public:
  explicit TFHRegistryEditWarning(tCommonViewEditForm* Form);

 protected:
  // Both false while "КодРегистр" is empty.
  bool IsLockedByUser() override;
  bool IsPassedToMinistry() override;

 private:
  int32_t Key();
};
