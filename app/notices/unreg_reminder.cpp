/*
 * Reminds the user of registrations whose planned departure has come or whose actual departure has
 * not been sent. StartUnregReminder, a connection slot, creates a TUnregReminder; its CheckRemind
 * decides when to look and asks HasRegistrationsToUnregister, and its DoRemind shows a
 * TUnregNotification. LastRemindDate, RemindTime and the reference to the open notice limit how
 * often this happens.
 */
#include "app/notices/unreg_reminder.h"

#include "app/common/calendar.h"
#include "app/workspace/workspace_slots.h"
#include "core/refs/safe_ref.h"
#include "core/sys/paths.h"
#include "guestdomain/forms/idle_desktop_loader.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/data_utils.h"

namespace {

// An unset date may come as null or as 0; both count as empty.
bool IsEmptyDate(TField* Field) { return Field->IsNull() || Field->AsDateTime() == 0; }

// REG_PROT gives the protocols of this registration, and PROTOCOL is then asked whether one of
// them has the type kUnregExportType. The first hit is enough; without rows the departure counts
// as not sent.
bool IsDepartureSent(TCustomConnection* Connection, int32_t Registration) {
  Owned<TDataSet> sends(SelectByReqStr(
      Connection, "REG_PROT", GetSelectStr("КодРегистр", slEqual, Registration), {"КодПроток"}));
  for (sends->First(); !sends->Eof(); sends->Next()) {
    if (CheckByReqStr(
            Connection, "PROTOCOL",
            GetSelectStr("КодПроток", slEqual, sends->FieldByName("КодПроток")->AsInteger()) +
                GetSelectStr("ТипВыгруз", slEqual, kUnregExportType))) {
      return true;
    }
  }
  return false;
}

}  // namespace

TUnregNotification::TUnregNotification(TCustomConnection* ConnectionObject, TDateTime Now)
    : TNotificationContent(ConnectionObject, kUnregNotificationLayout) {
  Part<TControl>("LabelOpenDesktop")
      ->SetOnClick(TNotifyEvent::Bind<&TUnregNotification::LinkClick>(this));
  TControl* message = Part<TControl>("PanelMessage");
  LogMessage(Format("\r\n%s: %s\r\n%s", FormatDateTime("dd/mm/yyyy hh:nn:ss", Now).c_str(),
                    message->Caption().c_str(), message->Hint().c_str()));
}

void TUnregNotification::LinkClick(TObject*) {
  // Frees itself after loading, or with the connection.
  new TIdleDesktopLoader(Connection,
                         AddBackSlash(GetStorageDir("WDS", Connection)) + kUnregDesktopFile, "");
  // The loader was given the connection and a path, not this frame, so it can go on after the bar
  // is gone.
  CloseBar();
}

// A LastRemindDate of yesterday leaves today open for a reminder. RemindTime is a fraction of a
// day: 690 / 1440 is about 0.479, or 11:30.
TUnregReminder::TUnregReminder(TCustomConnection* ConnectionObject)
    : TAbstractReminder(ConnectionObject, kUnregReminderPeriodMs),
      LastRemindDate(DateOf(::Now()) - 1),
      RemindTime((11 * 60 + 30) / 1440.0),
      Notification(new TSafeRef) {}

TUnregReminder::~TUnregReminder() { FreeObject(Notification); }

bool TUnregReminder::CheckRemind() {
  const TDateTime now = Clock();
  const TDateTime today = DateOf(now);
  const TDateTime mark = today + RemindTime;
  // The first check looks at any time of day. A finding at 09:00 uses up the day; one at 14:00
  // leaves the date alone, as the mark already rules out further checks that day.
  if (FirstCheck) {
    FirstCheck = false;
    const bool due = HasRegistrationsToUnregister(Connection, now);
    if (due && now < mark) LastRemindDate = today;
    return due;
  }
  if (Notification->Assigned() || now >= mark || LastRemindDate == today) return false;
  // Set before the query, so a day with nothing due is not queried twice: after such a check at
  // 09:00 the one at 09:05 returns false at once.
  LastRemindDate = today;
  return HasRegistrationsToUnregister(Connection, now);
}

void TUnregReminder::DoRemind() {
  auto* notice = new TUnregNotification(Connection, Clock());
  // CheckRemind tests this reference to hold back a second notice while one is open.
  Notification->set_Instance(notice);
  // On failure the bar frees the notice, which clears the reference.
  ShowNotificationContent(notice);
}

// Reads the rows with a КодБлок of 0 and stops at the first one due. Without an actual departure
// date a row is due once the planned date is reached, so a date with no time of day counts from
// its midnight. With an actual date it is due until IsDepartureSent finds the export. A row with
// neither date is not due.
bool HasRegistrationsToUnregister(TCustomConnection* Connection, TDateTime Moment) {
  Owned<TDataSet> rows(SelectByReqStr(Connection, "REGISTRY", GetSelectStr("КодБлок", slEqual, 0),
                                      {"КодРегистр", "ДатаУбытПл", "ДатаУбытия"}));
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TField* planned = rows->FieldByName("ДатаУбытПл");
    if (IsEmptyDate(rows->FieldByName("ДатаУбытия"))) {
      if (!IsEmptyDate(planned) && planned->AsDateTime() <= Moment) return true;
    } else if (!IsDepartureSent(Connection, rows->FieldByName("КодРегистр")->AsInteger())) {
      return true;
    }
  }
  return false;
}

void StartUnregReminder(TCustomConnection* Connection) {
  (new TUnregReminder(Connection))->Remind();
}

namespace {
const bool kRegistered = (RegisterConnectionSlot("StartUnregReminder", &StartUnregReminder), true);
}  // namespace
