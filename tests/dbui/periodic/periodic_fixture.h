// The periodic checks on a test clock: an engine database (its folder may be
// reported as lying on a network file system), a ticking ManualClock and a
// wall clock, the application's idle manager run by hand, and the forced
// end, the log-out log, the beep and the status line recorded.
#pragma once

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "lib/progress/progress_events.h"
#include "platform/os/fault_fs.h"
#include "platform/os/ticks.h"
#include "platform/os/wall_clock.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/engine_connection.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/app_shutdown.h"

namespace periodictest {

// The record of what the checks did to the application.
struct Seen {
  int shutdowns = 0;
  std::vector<std::string> logout;
  std::vector<int> beeps;
  std::vector<std::string> status;
};
inline Seen& Record() {
  static Seen seen;
  return seen;
}

class NetworkFs : public os::FaultFileSystem {
 public:
  int IsOnNetwork(const std::string& path, bool* network) override {
    *network = !folder.empty() && path.rfind(folder, 0) == 0;
    return 0;
  }
  std::string folder;
};

class PeriodicFixture : public ::testing::Test {
 protected:
  PeriodicFixture() {
    Record() = Seen();
    previousShutdown_ = SetForceAppShutdownProc([](TCustomConnection*) { ++Record().shutdowns; });
    previousLogout_ =
        SetLogoutMessageProc([](const std::string& t) { Record().logout.push_back(t); });
    InstallAppEventHandler(kEvSetStatusText, ProcToEventHandler(&OnStatus));
    SetAppExitCode(0);
  }
  ~PeriodicFixture() override {
    RemoveAppEventHandler(kEvSetStatusText, ProcToEventHandler(&OnStatus));
    SetLogoutMessageProc(previousLogout_);
    SetForceAppShutdownProc(previousShutdown_);
    SetAppExitCode(0);
  }
  // Advances the test clock and runs one idle pass.
  void After(uint64_t ms) {
    ticks_.Advance(ms);
    GetIdleManager(nullptr)->Perform();
  }

  os::ManualClock ticks_;
  os::ScopedClock scopedTicks_{&ticks_};
  NetworkFs fs_;
  os::ScopedFileSystem scopedFs_{&fs_};
  EngineConnection db_{dbuitest::DescribeGuests};
  Owned<TSBaseClass> owner_ = MakeOwned<TSBaseClass>();

 private:
  static void OnStatus(void*, TComEvent& event) {
    Record().status.push_back(static_cast<tEvent_SetStatusText*>(event.Data)->Text);
  }
  TForceAppShutdownProc previousShutdown_;
  TLogoutMessageProc previousLogout_;
};

}  // namespace periodictest
