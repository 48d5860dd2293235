#include "app/kalo_main_form.h"

#include "app/demo_deskmenu.h"

TKaloMainForm::TKaloMainForm() : TKSStdMainForm(nullptr) { StartIdleLogin(); }

void TKaloMainForm::DoAfterOpenDatabase() { PutDeskMenus(DBC(), MainMenu()); }
