/*
 * Runs the watch as a small state machine on one counter, checkCount_: below FileCountRepeat a
 * step probes the lock file, at that value it starts the countdown, and above it it advances the
 * countdown until the shutdown is forced. A probe that succeeds sets the counter back to zero and
 * restores the slow period. The engine's start-up progress arrives separately, through application
 * events, and does not touch the counter.
 */
#include "dbui/forms/periodic/db_service_check.h"

#include <cmath>
#include <memory>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/sys/files.h"
#include "dblayer/events.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/datasets/mdb_connection.h"
#include "engine/ks.h"
#include "lib/progress/progress.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/forms/shell/app_shutdown.h"
#include "uiframework/forms/shell/auto_close_progress.h"
#include "uiframework/input/idle_vcl.h"

namespace {

TMeridDB_Connection* WatchedConnection() {
  const std::vector<TMeridDB_Connection*>* all = GetConnections();
  if (all == nullptr) return nullptr;
  for (TMeridDB_Connection* c : *all) {
    if (c->MainDatabase() && c->Connected()) return c;
  }
  return nullptr;
}

}  // namespace

// Members are initialised in the order of their declaration, so idleClient_ has to stay declared
// before timeOut_, which is built on it.
tDBServiceCheck::tDBServiceCheck(TObject* Application)
    : application_(Application),
      countdown_(new TAppAutoCloseProgress),
      idleClient_(new TIdleClient(GetIdleManager(nullptr),
                                  TIdleMethod::Bind<&tDBServiceCheck::IdleStep>(this))),
      timeOut_(new ThIdleClient_TimeOut(idleClient_, kServiceCheckPeriodMs)) {
  InstallEventHandler(application_, kEvDestroying,
                      TComEventHandler::Bind<&tDBServiceCheck::hnd_AppGone>(this));
  InstallAppEventHandler(kEvKsInstallProgress,
                         TComEventHandler::Bind<&tDBServiceCheck::hnd_KsInstallProgress>(this));
  new TIdleProcBlockerOnAsyncReq(idleClient_, nullptr);
  idleClient_->Enabled = true;
}

// The handlers are removed first, so that no event reaches the object while its members are being
// freed.
tDBServiceCheck::~tDBServiceCheck() {
  RemoveEventHandler(application_, kEvDestroying,
                     TComEventHandler::Bind<&tDBServiceCheck::hnd_AppGone>(this));
  RemoveAppEventHandler(kEvKsInstallProgress,
                        TComEventHandler::Bind<&tDBServiceCheck::hnd_KsInstallProgress>(this));
  FreeObject(idleClient_);
  FreeObject(startProgress_);
  FreeObject(countdown_);
}

int32_t tDBServiceCheck::Period() const { return timeOut_->Period(); }

// This runs the destructor, which removes this very handler, so nothing may touch the object after
// the call.
void tDBServiceCheck::hnd_AppGone(TComEvent&) { FreeObject(this); }

bool tDBServiceCheck::LockFileFree(const std::string& Path) {
  std::unique_ptr<os::File> file;
  int err = os::CurrentFileSystem()->Open(Path, os::kOpenRead, 0, &file);
  // The refusal can come from the open itself or from the share request on the open descriptor;
  // both leave their code in err for the tests below.
  if (err == 0) {
    err = os::AcquireShareMode(file->Fd(), os::kShareAccessRead);
    file->Close();
  }
  if (err == 0) return true;
  if (os::IsBusyError(err)) return false;
  throw EError(Format(_SServiceCheckError, os::ErrorText(err).c_str()));
}

void tDBServiceCheck::IdleStep() {
  if (!IsKsInstalled() || IsKsExclusiveInstalled()) return;
  TMeridDB_Connection* connection = WatchedConnection();
  if (connection == nullptr) return;
  if (checkCount_ == FileCountRepeat) {
    startTick_ = os::TickCount();
    countdown_->UpdateProgress(0, kServiceCountdownMs);
    LogPrintMaintenanceStarted();
    ++checkCount_;
    return;
  }
  if (checkCount_ > FileCountRepeat) {
    const auto elapsed = static_cast<int64_t>(os::TickCount() - startTick_);
    if (elapsed >= kServiceCountdownMs) {
      // The client is disabled before the shutdown begins, so it does not run this step again
      // meanwhile.
      idleClient_->Enabled = false;
      ForceAppShutdown(connection);
      return;
    }
    const int64_t remaining = kServiceCountdownMs - elapsed;
    // With 15000 ms elapsed 45000 remain, and 1 - 45000 / 60000 gives 25 percent.
    const auto percent = static_cast<int32_t>(
        std::lround((1.0 - static_cast<double>(remaining) / kServiceCountdownMs) * 100));
    countdown_->UpdateProgress(percent, remaining);
    return;
  }
  bool free = false;
  try {
    free = LockFileFree(connection->DBDName());
  } catch (Exception& e) {
    // A failure other than a busy file counts towards the limit too, but leaves the period as it
    // is.
    ++checkCount_;
    LogException(e);
    return;
  }
  if (free) {
    countdown_->FreeProgress();
    timeOut_->SetPeriod(kServiceCheckPeriodMs);
    checkCount_ = 0;
  } else {
    ++checkCount_;
    timeOut_->SetPeriod(kServiceCheckBusyPeriodMs);
  }
}

void tDBServiceCheck::hnd_KsInstallProgress(TComEvent& Event) {
  Event.Handled = true;
  auto* data = static_cast<tEvent_KsInstallProgress*>(Event.Data);
  if (startProgress_ == nullptr) {
    tStandardProgressParams params;
    params.Caption = _SKsStartCaption;
    Owned<tProgress> made = CreateProgressWindow(params);
    if (made == nullptr) return;
    made->Show();
    startProgress_ = made.release();
  }
  startProgress_->UpdateText(data->Text);
  // A non-zero flag from the sender ends the display; the pointer is cleared so that a later event
  // can make a new window.
  if (data->Flag != 0) {
    FreeObject(startProgress_);
    startProgress_ = nullptr;
    return;
  }
  if (data->Progress == -1) {
    startProgress_->Update();
    return;
  }
  // The answer travels back in the event's data: when UpdateRatio returns false, Flag is set for
  // the sender to read.
  if (!startProgress_->UpdateRatio(static_cast<float>(data->Progress))) data->Flag = 1;
}

tDBServiceCheck* InstallDBServiceCheck(TObject* Application) {
  return new tDBServiceCheck(Application);
}
