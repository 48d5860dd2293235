// The context level of the file I/O manager.
#include "engine/io/context_io.h"

#include <exception>
#include <string>

#include "platform/rtl/logging.h"

tContextIO::tContextIO() : ioManager_(new tDataIOManager(*this)) {}

tContextIO::tContextIO(const os::MemoryStatus& status)
    : tKsContext(status), ioManager_(new tDataIOManager(*this)) {}

tContextIO::~tContextIO() { ioManager_.reset(); }

tKsStatus tContextIO::Activate() {
  const tIOManagerParams& p = IOManagerParams();
  ioManager_->SetParam(p.Files, p.WaitTime, p.DelayUnits, p.PPoolSize, p.TempPath, p.StationName);
  const tKsStatus st = ioManager_->Activate();
  if (st < 0) {
    SetActive(false);
    return st;
  }
  return tKsContext::Activate();
}

void tContextIO::LeaveOutermostCall() {
  // Reopening reports events; a hook that raises must not escape the
  // bracket, which runs on every way out of an API call.
  LogFailureOf("tContextIO", [&] { ioManager_->HandleFatalError(); });
}

tDataIOManager* amIOManager() {
  auto* context = dynamic_cast<tContextIO*>(KsThreadContext());
  return context != nullptr ? &context->IOManager() : nullptr;
}
