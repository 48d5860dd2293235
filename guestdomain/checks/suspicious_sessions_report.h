// The protocol of the sessions that the clock check found suspicious: a
// report of the library run over exactly those "SEANS" rows and shown to
// the administrator before they are marked.
#pragma once

#include <cstdint>
#include <set>

class TCustomConnection;

// The name the protocol runs under (its result is "<name>.RPT" in the
// user's "OUT" folder).
inline constexpr char kSuspiciousSessionsReportName[] = "6J2JFK026TIMESYS";
// The report resources: with the stations' names when the schema has
// "STATIONS", with the stations' codes otherwise.
inline constexpr char kSessionsReportWithStations[] = "STRCOL_STATIONS";
inline constexpr char kSessionsReportWithoutStations[] = "STRCOL_NOSTATIONS";

// Runs the report for the schema over the sessions Keys ("КодСеанса") and
// shows its result. No key: the report lists nothing.
void ShowSuspiciousSessions(TCustomConnection* Connection, const std::set<int32_t>& Keys);
