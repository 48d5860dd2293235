// The automatic shutdown of the program (maintenance of the shared database,
// an update being installed) and its lines in the program log. The shutdown
// closes the main form without the user's confirmation and logs the user
// out once on the way.
#pragma once

#include "uiframework/shell/app_shutdown.h"

// "Обнаружено начало регламентных работ, программа будет закрыта." as a
// line of the log of automatic log-outs.
void LogPrintMaintenanceStarted();

// Installs (or removes) the visual shell's answers behind the non-visual
// ForceAppShutdown and LogPrintLogoutMessage (uiframework/shell/app_shutdown.h):
// the log line is a line break, the current date and time, a line break and
// the message, to the program log; the shutdown logs itself, then closes
// the main form: its close query is answered yes without asking, its close
// frees it and logs the connection's user out (a log-out error goes to the
// log and is dropped); until the form is gone it is asked to close again
// at every idle time. The forms library's start installs them.
void InstallAppShutdown(bool Install);
