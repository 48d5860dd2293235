/*
 * Routes the forced end and the log-out log lines through replaceable routine pointers, with a
 * built-in fallback for each while its pointer is nil.
 */
#include "uiframework/shell/app_shutdown.h"

#include <cstdlib>

#include "platform/rtl/logging.h"

namespace {

int gExitCode = 0;
TForceAppShutdownProc gShutdown = nullptr;
TLogoutMessageProc gLogout = nullptr;

}  // namespace

int AppExitCode() { return gExitCode; }
void SetAppExitCode(int Code) { gExitCode = Code; }

void ForceAppShutdown(TCustomConnection* Connection) {
  // An installed routine that returns lets control go back to the caller; the fallback below ends
  // the process.
  if (gShutdown != nullptr) {
    gShutdown(Connection);
    return;
  }
  std::exit(gExitCode);
}

void LogPrintLogoutMessage(const std::string& Text) {
  if (gLogout != nullptr) {
    gLogout(Text);
    return;
  }
  LogMessage(Text);
}

TForceAppShutdownProc SetForceAppShutdownProc(TForceAppShutdownProc Proc) {
  TForceAppShutdownProc previous = gShutdown;
  gShutdown = Proc;
  return previous;
}

TLogoutMessageProc SetLogoutMessageProc(TLogoutMessageProc Proc) {
  TLogoutMessageProc previous = gLogout;
  gLogout = Proc;
  return previous;
}
