#include "dbui/periodic/time_synchronizer.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "core/text/strings.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/time_sync.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/periodic/time_zone_check.h"
#include "descriptions/schema/schema_def.h"
#include "lib/progress/status_line.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/warning_tone.h"
#include "uiframework/shell/app_shutdown.h"

namespace {

constexpr int kFailuresToEnd = 3;
constexpr int kAnnounceSeconds = 300;
constexpr unsigned kFailurePauseMs = 5000;

TBeepProc gBeep = &WarningTone;
TErrorBoxProc gErrorBox = nullptr;

void Beep() {
  if (gBeep != nullptr) gBeep(kWarningToneHz, kWarningToneMs);
}

// The local time `seconds` from now as "hh:mm".
std::string LocalTimeIn(int seconds) { return FormatDateTime("hh:nn", Now() + seconds / 86400.0); }

}  // namespace

TBeepProc SetTimeSyncBeepProc(TBeepProc Proc) {
  TBeepProc previous = gBeep;
  gBeep = Proc;
  return previous;
}

TErrorBoxProc SetTimeSyncErrorBoxProc(TErrorBoxProc Proc) {
  TErrorBoxProc previous = gErrorBox;
  gErrorBox = Proc;
  return previous;
}

TTimeSynchronizer::TTimeSynchronizer(TObject* Owner)
    : TAbstractPeriodicAction(Owner, wPeriodSync() * 60000) {
  InstallAppEventHandler(kEvReadDBParameters,
                         TComEventHandler::Bind<&TTimeSynchronizer::hnd_ReadDBParameters>(this));
}

TTimeSynchronizer::~TTimeSynchronizer() {
  RemoveAppEventHandler(kEvReadDBParameters,
                        TComEventHandler::Bind<&TTimeSynchronizer::hnd_ReadDBParameters>(this));
  if (statusLock_ != nullptr) UnLockStatusLine(statusLock_);
}

void TTimeSynchronizer::SetPeriodFromConfig() { SetPeriod(wPeriodSync() * 60000); }

void TTimeSynchronizer::hnd_ReadDBParameters(TComEvent& event) {
  if (State != 0) return;
  PassEvent(event);
  SetPeriodFromConfig();
}

void TTimeSynchronizer::IdleAction() {
  switch (State) {
    case 0: {
      TMeridDB_Connection* connection = GetMainDataBaseConnection();
      if (connection == nullptr || connection->DBMS() == nullptr) return;
      bool ok = false;
      try {
        ok = Attempt();
      } catch (EUnrecoverableError& e) {
        // The server cannot be asked at all: no retry can help.
        IdleClient()->Enabled = false;
        const std::string text = Format(_STimeSyncFatal, e.Message().c_str(), _STimeSyncFatal1,
                                        _STimeSyncFatal2, _STimeSyncFatal3);
        LogMessage(text);
        if (gErrorBox != nullptr) {
          gErrorBox(text);
        } else {
          MessageBox(os::AnsiToOem(text), kMbKindError | kMbOk);
        }
        ForceAppShutdown(connection);
        return;
      } catch (ESException& e) {
        LogException(e);
        ok = false;
      }
      if (ok) {
        SuccessStep();
      } else {
        FailureStep();
      }
      return;
    }
    case 1:
      State = 2;
      Beep();
      SetAppExitCode(kTimeSyncExitCode);
      SetPeriod(kShutdownMs);
      return;
    case 2:
      ForceAppShutdown(GetMainDataBaseConnection());
      return;
    default:
      // State 4 belongs to a started time command, which this system never starts.
      return;
  }
}

bool TTimeSynchronizer::Attempt() {
  Started = false;
  TMeridDB_Connection* connection = GetMainDataBaseConnection();
  std::string server;
  DefineTimeServerName(connection->DBMS()->Schema()->GetDataBasePath(), server);
  if (server.empty()) return true;  // a local database
  const std::string configured = TrimSp(sTimeServer());
  if (!configured.empty()) server = configured;
  // A station without the right to set the clock has logged the difference:
  // that is not a failure.
  SyncTime(server);
  return true;
}

void TTimeSynchronizer::SuccessStep() {
  FailCount = 0;
  State = 0;
  SetPeriodFromConfig();
}

void TTimeSynchronizer::FailureStep() {
  ++FailCount;
  if (FailCount < kFailuresToEnd) {
    State = 0;
    SetPeriod(kRetryMs);
    return;
  }
  Beep();
  if (statusLock_ != nullptr) UnLockStatusLine(statusLock_);
  LockStatusLine(_STimeSyncFailedStatus + LocalTimeIn(kAnnounceSeconds), statusLock_);
  LogMessage(Format(_STimeSyncExitLog, _STimeSyncMethods, _STimeSyncKind));
  os::SleepMs(kFailurePauseMs);
  State = 1;
  SetPeriod(kAnnounceMs);
}

void CreateTimeChecks(TObject* Application) {
  new TTimeSynchronizer(Application);
  new TUserLockHeaderChecker(Application);
}
