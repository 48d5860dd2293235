// The two backup notices that the idle start tasks show after a login: a
// backup is overdue, and the default backup settings have a problem. Users
// below access level 2 get the action link; others are sent to their
// administrator.
#pragma once

#include <string>

#include "app/notices/notification_bar.h"
#include "platform/rtl/date_time.h"

class TMeridDB_Connection;

inline constexpr char kArchiveNotificationLayout[] = "{42DAFC0C-FB99-4028-9A7F-C4948253EA13}";
inline constexpr char kArchiveSettingsNotificationLayout[] =
    "{1900BB15-0240-4477-B91C-415744DD669A}";

// "Выполнить сейчас" starts a background backup at idle time; any backup
// that starts ("6IFNRHXPD") closes the notice.
class TArchiveNotification : public TNotificationContent {
  KALO_CLASS(TArchiveNotification, TNotificationContent)
 public:
  explicit TArchiveNotification(TMeridDB_Connection* Connection);
  ~TArchiveNotification() override;

 private:
  void LinkClick(TObject* Sender);
  void StartArchivation();
  void hnd_ArchivationStarted(TComEvent& Event);
};

// "Изменить настройки" opens the defaults' editor; once accepted options
// leave no problem the notice closes, else it shows the remaining one.
class TArchiveSettingsNotification : public TNotificationContent {
  KALO_CLASS(TArchiveSettingsNotification, TNotificationContent)
 public:
  TArchiveSettingsNotification(TMeridDB_Connection* Connection, const std::string& Problem);
  ~TArchiveSettingsNotification() override;

 private:
  void LinkClick(TObject* Sender);
  void hnd_EditDefaults(TComEvent& Event);
};

// The text of the settings' problem; empty when there is none.
std::string GetArchiveSettingsProblem(TMeridDB_Connection* Connection);

// The idle start task: the backup notice when a backup is due, then the
// settings notice when the settings have a problem. Nothing for a
// connection that is not a database of the engine. Now is the moment that
// decides whether a backup is due.
void ShowArchiveNotices(TCustomConnection* Connection, TDateTime Now = ::Now());
