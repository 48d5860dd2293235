// The time-zone check: the stations of one database compare times written
// by each other, so a station whose time-zone bias changed since it
// registered with the database must be restarted. CheckUserLockHeader runs
// at the start of every login, before an export and every 150000 ms
// (TUserLockHeaderChecker).
#pragma once

#include <string>

#include "dbui/periodic/periodic_action.h"

class TCustomConnection;

inline constexpr char _STimeZoneChanged[] = "Обнаружено изменение часового пояса";
inline constexpr char _STimeZoneChangedContent[] =
    "Это могло произойти из-за изменения настроек системного времени или автоматического "
    "перехода на летнее/зимнее время. Для продолжения работы перезапустите программу.\r\n\r\n"
    "Работа с некорректными настройками даты/времени не рекомендуется и может приводить к "
    "ошибкам.";
inline constexpr char _STimeZoneClose[] = "Закрыть программу";
inline constexpr char _STimeZoneCloseNote[] = "Для продолжения работы запустите программу снова";
inline constexpr char _STimeZoneLater[] = "Перезапустить позже";
inline constexpr char _STimeZoneLaterNote[] = "Напомнить через %d минут";
inline constexpr int kTimeZoneRemindMinutes = 5;
inline constexpr char _SUserAction[] = "Действие, выбранное пользователем: %s.";

// The dialog's buttons; kTimeZoneClose is the default.
inline constexpr int kTimeZoneClose = 100;
inline constexpr int kTimeZoneLater = 101;

// Shows the time-zone dialog and returns the button chosen. The visual
// layer installs it; without one the default button is taken.
using TTimeZoneDialogProc = int (*)();
TTimeZoneDialogProc SetTimeZoneDialogProc(TTimeZoneDialogProc Proc);

// Nothing while the bias equals the registration's. Otherwise logs the
// change to the log of automatic log-outs and asks: "close" logs the choice
// and ends the application (ForceAppShutdown); "later" logs the choice and
// raises the silent EAbort, ending the action in progress. Another answer
// violates the contract.
void CheckUserLockHeader(TCustomConnection* Connection);

class TUserLockHeaderChecker : public TAbstractPeriodicAction {
  KALO_CLASS(TUserLockHeaderChecker, TAbstractPeriodicAction)
 public:
  static constexpr int32_t kPeriodMs = 150000;
  explicit TUserLockHeaderChecker(TObject* Owner);

 protected:
  // The check on the main database's connection, its idle client held
  // meanwhile so that the dialog cannot be asked again from within.
  void IdleAction() override;
};
