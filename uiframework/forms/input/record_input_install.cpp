#include "uiframework/forms/input/record_input_install.h"

#include "uiframework/forms/input/compound_error_form.h"
#include "uiframework/input/compound_keys_cache.h"

void InstallRecordInput(bool Install) {
  if (Install) {
    InstallDuplicatesControl();
  } else {
    RemoveDuplicatesControl();
  }
  InstallCompoundErrorForm(Install);
}
