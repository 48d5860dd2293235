#include "dbui/forms/deskmenu/desk_menu_install.h"

#include "dbui/forms/deskmenu/desk_menu_builder.h"
#include "dbui/forms/deskmenu/desk_menu_exec.h"
#include "dbui/forms/deskmenu/desk_menu_form.h"
#include "dbui/forms/deskmenu/list_launcher.h"

namespace {
int gInstalled = 0;
}  // namespace

void InstallDeskMenuServices(bool Install) {
  if (Install ? gInstalled++ != 0 : --gInstalled != 0) return;
  InstallDeskmenu(Install);
  InstallDeskMenuExec(Install);
  InstallDeskMenuForm(Install);
  InstallListLauncher(Install);
}
