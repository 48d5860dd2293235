#include "app/kalo_main_form.h"

TKaloMainForm::TKaloMainForm() : TKSStdMainForm(nullptr) { StartIdleLogin(); }
