#include "dbui/periodic/time_zone_check.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/startup/station_registration.h"
#include "dbui/datasets/mdb_connection.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/app_shutdown.h"

namespace {

TTimeZoneDialogProc gDialog = nullptr;

}  // namespace

TTimeZoneDialogProc SetTimeZoneDialogProc(TTimeZoneDialogProc Proc) {
  TTimeZoneDialogProc previous = gDialog;
  gDialog = Proc;
  return previous;
}

void CheckUserLockHeader(TCustomConnection* Connection) {
  if (IsLockHeaderBiasActual()) return;
  LogPrintLogoutMessage(_STimeZoneChanged);
  const int button = gDialog != nullptr ? gDialog() : kTimeZoneClose;
  Contract(button == kTimeZoneClose || button == kTimeZoneLater);
  LogPrintLogoutMessage(
      Format(_SUserAction, button == kTimeZoneClose ? _STimeZoneClose : _STimeZoneLater));
  if (button == kTimeZoneClose) {
    ForceAppShutdown(Connection);
    return;
  }
  throw EAbort("");
}

TUserLockHeaderChecker::TUserLockHeaderChecker(TObject* Owner)
    : TAbstractPeriodicAction(Owner, kPeriodMs) {}

void TUserLockHeaderChecker::IdleAction() {
  IdleClient()->Enabled = false;
  try {
    CheckUserLockHeader(GetMainDataBaseConnection());
  } catch (...) {
    IdleClient()->Enabled = true;
    throw;
  }
  IdleClient()->Enabled = true;
}
