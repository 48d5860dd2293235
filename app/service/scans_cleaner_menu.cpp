/*
 * Puts the cleaner's command into the menu: DoActionUpdate decides whether it is enabled,
 * DoActionExecute opens the dialog.
 */
#include "app/service/scans_cleaner_menu.h"

#include "app/service/scans_cleaner_dialog.h"
#include "app/workspace/app_module.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/db_const.h"
#include "platform/classes/custom_connection.h"

TScansCleanerMenu::TScansCleanerMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, KaloAppModule(), kScansCleanerMenuLayout, "\rCleanScans\r",
                          "TScansCleanerMenu") {}

bool TScansCleanerMenu::DoActionExecute(const std::string& Name) {
  if (Name != "CleanScans") return false;
  auto* connection = dynamic_cast<TMeridDB_Connection*>(get_Connection());
  // The access level is tested again here, so execution does not depend on the enabled state. The
  // command counts as handled even when no dialog opens.
  if (connection != nullptr && UserAccessLevel == 0) ShowScansCleanerDialog(connection);
  return true;
}

bool TScansCleanerMenu::DoActionUpdate(const std::string& Name) {
  if (Name != "CleanScans") return true;
  TCustomConnection* connection = get_Connection();
  return connection != nullptr && connection->Connected() && UserAccessLevel == 0;
}

namespace {
// Initialised at program start, for the sake of the registration.
const bool kRegistered = RegisterClass(TScansCleanerMenu::StaticClass());
}  // namespace
