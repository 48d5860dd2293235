#include "uiframework/forms/input/record_input_install.h"

#include "uiframework/forms/input/compound_error_form.h"
#include "uiframework/forms/input/enter_record.h"
#include "uiframework/input/compound_keys_cache.h"
#include "uiframework/shell/enter_user_param.h"

void InstallRecordInput(bool Install) {
  if (Install) {
    InstallDuplicatesControl();
  } else {
    RemoveDuplicatesControl();
  }
  InstallCompoundErrorForm(Install);
  EnterUserParamProc = Install ? &EnterUserParamDialog : nullptr;
}
