// The daily reminder of foreign guests still registered with the state
// system: guests past their planned departure without a departure date,
// and departures entered but not yet sent. It runs after each login and
// then, once a day before the morning mark, shows a notice with a link to
// the list of those registrations; never while its notice is open.
#pragma once

#include <functional>

#include "app/notices/notification_bar.h"
#include "guestdomain/import/reminder.h"
#include "platform/rtl/date_time.h"

class TSafeRef;

inline constexpr int32_t kUnregReminderPeriodMs = 60000;
inline constexpr char kUnregNotificationLayout[] = "{99FE32AD-97FB-4FD2-A3F5-87A9D4ACF88C}";
inline constexpr char kUnregDesktopFile[] = "BEZ_UBIT.WDS";
// Export type of a departure notice.
inline constexpr int32_t kUnregExportType = 3;

// Writes its text and hint to the program log when made; the link opens
// the saved desktop kUnregDesktopFile at idle time and closes the notice.
class TUnregNotification : public TNotificationContent {
  KALO_CLASS(TUnregNotification, TNotificationContent)
 public:
  // Now is the time written to the log.
  TUnregNotification(TCustomConnection* Connection, TDateTime Now);

 private:
  void LinkClick(TObject* Sender);
};

class TUnregReminder : public TAbstractReminder {
  KALO_CLASS(TUnregReminder, TAbstractReminder)
 public:
  explicit TUnregReminder(TCustomConnection* Connection);

  // The clock of the checks; tests replace it.
  std::function<TDateTime()> Clock = [] { return ::Now(); };
  TDateTime LastRemindDate;  // a date; yesterday at first
  TDateTime RemindTime;      // 11:30:00
  TSafeRef* Notification;    // owned; the notice shown
  bool FirstCheck = true;

 protected:
  ~TUnregReminder() override;
  bool CheckRemind() override;
  // Shows a new notice; a failure to show it frees it and passes on.
  void DoRemind() override;
};

// A REGISTRY record not user-locked that is past its planned departure
// (on or before Moment) without a departure date, or that has a departure
// date but no sending of export type kUnregExportType.
bool HasRegistrationsToUnregister(TCustomConnection* Connection, TDateTime Moment);

// The idle start task: a new reminder with its first pass at once.
void StartUnregReminder(TCustomConnection* Connection);
