// The check of this workstation's clock at each log-in. The work sessions
// ("SEANS") and their details ("DETAILS") carry the dates and times of the
// stations that wrote them: a record dated after this station's present
// moment, or a very long time since the last recorded activity, says that
// a clock is or was wrong. Users of level 0 are warned and may mark the
// suspicious sessions while the database is held exclusively; everybody
// else is refused. Marked sessions ("Проблемн." true) no longer count.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/rtl/date_time.h"

class TCustomConnection;

inline constexpr char _SDateTimeCheckFailed[] = "Ошибка проверки системного времени.";
inline constexpr char _SCallAdministrator[] = "\r\nОбратитесь к администратору!";
inline constexpr char _SSuspiciousSessions[] =
    "У Вас проблемы с системными датой и временем и, возможно, они возникли не сегодня.";
// Begins with a Latin "C", as the program has always written it.
inline constexpr char _STooLongSinceLastLogIn[] =
    "C момента предыдущего входа в программу прошло недопустимо большое количество времени.";
inline constexpr char _SProblemSessionsFound[] =
    "В протоколах сеансов обнаружены записи с некорректными значениями системной даты и "
    "времени. Это может быть вызвано как намеренным изменением даты и времени на одной из "
    "рабочих станций, так и рассинхронизацией времени с сервером. На данной станции дата и "
    "время входа в систему равны: %s, %s.%s";
inline constexpr char _SWillMarkSessions[] =
    " Программа отметит проблемные записи в \"Сеансы работы\" и предоставит на экране их "
    "протокол.";
inline constexpr char _SAddProblemField[] =
    "\r\x03--- * ---\rДанное сообщение будет появляться до тех пор, пока в подсхему \"%s\" не "
    "будет добавлено поле с именем \"%s\" типа Boolean.";
inline constexpr char _SDatabaseHeldExclusively[] =
    "Сейчас база данных открыта в монопольном режиме для предотвращения возможного запуска "
    "программ с рабочих станций с неверными системными датой или временем. Синхронизируйте дату "
    "и время на всех рабочих станциях, затем выйдите из программы для того, чтобы другие "
    "пользователи могли работать с БД.";
inline constexpr char kProblemField[] = "Проблемн.";

// The stored request of this library over "SEANS" that finds the sessions
// with a log-in, log-out or detail dated after the present moment of this
// station: its global parameters "Текущая Дата" and "Текущее Время" are
// answered by the framework's session values, taken when it is applied.
inline constexpr char kSuspiciousSessionsRequest[] = "{F9835988-8D3F-4A30-823F-7720E6C2C3E2}";

// What the records of the sessions say now.
struct TSessionsClockState {
  std::set<int32_t> Suspicious;  // "КодСеанса" of the unmarked sessions dated after now
  TDateTime LastActivity = 0;    // day of the last unmarked activity; 0: none
  bool HasProblemField = false;  // "SEANS" has "Проблемн."
};

// Reads the unmarked sessions and details as of this station's present
// moment (the program's clock, to the second; a record counts when it is
// strictly later): the suspicious ones through kSuspiciousSessionsRequest.
// Any failure raises the logged EError _SDateTimeCheckFailed.
TSessionsClockState ReadSessionsClockState(TCustomConnection* Connection);

// The correction after a level-0 user's log-in: the warning (OK and
// Cancel); on OK the database is held exclusively, the suspicious sessions
// are shown and marked (one transaction, time-out 600) and the user is told
// to synchronise the clocks. Cancel leaves everything as it was.
void RunDateTimeCorrection(TCustomConnection* Connection);

// Installs (or removes) the check on "8BE7ER5FE". A refusal raises from the
// handler and so refuses the log-in.
void InstallCheckDateTimeOnUserLogin(bool Install);

// How the correction holds the database and shows the sessions: by default
// the engine's exclusive restart and the sessions' report
// (suspicious_sessions_report.h); tests set their own.
struct TDateTimeCorrectionHooks {
  void (*HoldDatabaseExclusively)() = nullptr;
  // Shows the sessions of Keys; nil shows nothing.
  void (*ShowSessions)(TCustomConnection* Connection, const std::set<int32_t>& Keys) = nullptr;
};
extern TDateTimeCorrectionHooks DateTimeCorrectionHooks;
