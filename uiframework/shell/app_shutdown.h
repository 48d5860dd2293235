// The application's forced end and the log of automatic log-outs, as the
// non-visual code reaches them. The shell installs the real ones (the main
// form closing the database and the application); until it does, the
// forced end leaves the process with AppExitCode and the log lines go to
// the program log.
#pragma once

#include <string>

class TCustomConnection;

// The exit code the process ends with (0 unless set).
int AppExitCode();
void SetAppExitCode(int Code);

// Ends the application at once.
void ForceAppShutdown(TCustomConnection* Connection);
// A line of the log of automatic log-outs.
void LogPrintLogoutMessage(const std::string& Text);

using TForceAppShutdownProc = void (*)(TCustomConnection* Connection);
using TLogoutMessageProc = void (*)(const std::string& Text);
// Replace the routines; nil restores the defaults. Each returns the previous.
TForceAppShutdownProc SetForceAppShutdownProc(TForceAppShutdownProc Proc);
TLogoutMessageProc SetLogoutMessageProc(TLogoutMessageProc Proc);
