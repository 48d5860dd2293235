// The session of the logged-in user: one SEANS record from login to log-out
// ("КодСтанции", "ДатаВхода"/"ВремяВхода", "ДатаВыхода"/"ВремяВыход"; the
// key "КодСеанса" is given by the database when the record is posted and
// kept in the global session code Connection while the session is open),
// and the user's access category.
#pragma once

class TCustomConnection;

// Nothing while a session is open. Otherwise appends and posts the record of
// this station, both entry fields from one reading of the clock, and keeps
// its key as the open session's code. A failed post passes on; no session
// is open then.
void AddSeansRecord(TCustomConnection* Connection);
// Nothing without an open session. The session's record, when found, gets
// the exit date and time and the session is closed; when it is not found
// the code stays.
void WriteEndSeansRecord(TCustomConnection* Connection);
// AccessCategory of the logged-in user (GetUserAccessCategory of
// UserAccessLevel), mirrored into the configuration field "КатгДоступ" so
// that no category of an earlier user stays there.
void SetAccessCategory(TCustomConnection* Connection);
