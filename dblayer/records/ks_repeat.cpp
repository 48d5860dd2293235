// Table open with retries (ks_repeat.h).
#include "dblayer/records/ks_repeat.h"

#include "engine/base/ks_records.h"

namespace {

bool NoWait(bool) { return false; }

}  // namespace

std::string TestMess;
TAccessWaitProc AccessWaitProc = &NoWait;

int16_t repksTableOpen(const std::string& name, const std::string& readPswd,
                       const std::string& writePswd, int32_t mode, tKsTable& handle) {
  bool waited = false;
  int16_t status;
  for (;;) {
    status = ksTableOpen(name, readPswd, writePswd, mode, handle);
    if (status != -1 || ksErrorInfo() != kErrorClassBusy) break;
    TestMess = " (ksTableOpen)";
    waited = true;
    if (!AccessWaitProc(true)) break;
  }
  if (waited) {
    AccessWaitProc(false);
    TestMess.clear();
  }
  return status;
}

bool WithOutWaitAccess(bool) { return false; }
