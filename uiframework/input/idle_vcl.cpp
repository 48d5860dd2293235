#include "uiframework/input/idle_vcl.h"

#include "platform/os/ticks.h"

namespace {

// 0: no activity since start or since SetComeBackgroundTime.
uint64_t gLastActivity = 0;

}  // namespace

TIdleManager* GetIdleManager(TComponent*) {
  // Lives to the end of the process: clients of any component may still
  // leave it while the process ends.
  static TIdleManager* root = new TIdleManager;
  return root;
}

bool IsComeBackgroundTime(int32_t Ms) {
  if (gLastActivity == 0) return true;
  return os::TickCount() - gLastActivity > static_cast<uint64_t>(Ms < 0 ? 0 : Ms);
}

void NoteUserActivity() {
  gLastActivity = os::TickCount();
  if (gLastActivity == 0) gLastActivity = 1;
}

void SetComeBackgroundTime() { gLastActivity = 0; }
