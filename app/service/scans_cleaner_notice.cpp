/*
 * Links the notice's label to the cleaner's dialog, with the link's form chosen by the user's
 * access level.
 */
#include "app/service/scans_cleaner_notice.h"

#include "app/service/scans_cleaner_dialog.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/db_const.h"

TScansCleanerNotification::TScansCleanerNotification(TMeridDB_Connection* ConnectionObject)
    : TNotificationContent(ConnectionObject, kScansCleanerNotificationLayout) {
  ShowLinkOrCallToAdm("LabelClean", UserAccessLevel == 0);
  Part<TControl>("LabelClean")
      ->SetOnClick(TNotifyEvent::Bind<&TScansCleanerNotification::LinkClick>(this));
}

void TScansCleanerNotification::LinkClick(TObject*) {
  // A cancelled dialog leaves the notice standing, while OK closes it even if no scans were due.
  if (ShowScansCleanerDialog(static_cast<TMeridDB_Connection*>(Connection))) CloseBar();
}
