// The notice that recommends a cleaning of old scans. An administrator
// (access level 0) gets the link "Очистить...", which opens the cleaner's
// dialog and closes the notice once the dialog is confirmed; others are
// sent to their administrator.
#pragma once

#include "app/notices/notification_bar.h"

class TMeridDB_Connection;

inline constexpr char kScansCleanerNotificationLayout[] = "{962D98C8-3008-424C-AA69-6D9CC128277E}";

class TScansCleanerNotification : public TNotificationContent {
  KALO_CLASS(TScansCleanerNotification, TNotificationContent)
 public:
  explicit TScansCleanerNotification(TMeridDB_Connection* Connection);

 private:
  void LinkClick(TObject* Sender);
};
