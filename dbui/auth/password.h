// The main database's opening step that finds the field numbers of the
// users and stations tables and identifies this working station: the
// STATIONS record named as this computer's station (compared in code page
// 866, the configured name cut to the field's width), within the
// department's stations of this installation's network range when the
// database uses the users technology. The station's code becomes
// CurrStationCode; the levels and the code are registered in the
// configuration as "УрПользов", "УрСтанции", "УрСеанса" and "КодСтанции".
//
// A failed identification refuses the opening; only a station name missing
// from STATIONS carries a message (_SBadStationName), unless a handler of
// "KAYT02UXD" allows such a station.
#pragma once

#include <string_view>

class tASubd;

inline constexpr char _SBadStationName[] =
    "Имя рабочей станции \"%s\" отсутствует в списке рабочих станций.";
// What follows it when the database is opened: the way a station joins.
inline constexpr char _SAddStationAdvice[] =
    "Новую рабочую станцию вносит в список администратор, войдя в программу на станции из "
    "списка: Сервис > Открыть таблицу..., таблица STATIONS, новая запись с этим именем.";

// May the database open although this station is not in STATIONS? (data:
// bool, preset false).
inline constexpr std::string_view kEvAllowUnknownStation = "KAYT02UXD";
// Must the station belong to the department's network range? (data: bool,
// preset true).
inline constexpr std::string_view kEvStationInDepartRange = "I5MVWVNGX";

// Installs (true) or removes the handler of "5V7O0GKKY"; counted: only the
// first install and the last removal do work.
void SetupPassword(bool Install);

// The identification alone: true on success. Raises the logged EError of
// _SBadStationName for a name missing from STATIONS that no handler allows.
bool IdentifyStation(tASubd* Database);
