// The automatic shutdown of the program (maintenance of the shared database,
// an update being installed) and its lines in the program log. The shutdown
// closes the main form without the user's confirmation and logs the user
// out once on the way.
#pragma once

#include <string>

class TCustomConnection;

// A line break, the current date and time, a line break and Message, to
// the program log.
void LogPrintLogoutMessage(const std::string& Message);
// "Обнаружено начало регламентных работ, программа будет закрыта." that way.
void LogPrintMaintenanceStarted();

// Logs the shutdown, then closes the main form: its close query is answered
// yes without asking, its close frees it and logs the connection's user out
// (a log-out error goes to the log and is dropped); until the form is gone
// it is asked to close again at every idle time.
void ForceAppShutdown(TCustomConnection* Connection);
