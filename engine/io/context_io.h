// tContextIO: the engine context level that owns the file I/O manager, and
// the lookup through which the flat `am*` file functions find the manager of
// the calling thread.
//
// The API creates the most derived context; the levels stack as
// tContext -> tKsContext (progress, start parameters) -> tContextIO (file
// I/O) -> the table level.
#pragma once

#include "engine/base/ks_context.h"
#include "engine/io/io_manager.h"

class tContextIO : public tKsContext {
  KALO_CLASS(tContextIO, tKsContext)
 public:
  tContextIO();
  explicit tContextIO(const os::MemoryStatus& status);
  ~tContextIO() override;

  tDataIOManager& IOManager() { return *ioManager_; }
  // Hands the I/O part of the start parameters (IOManagerParams) to the
  // manager and activates it (the temporary folder made or emptied); on
  // success the context becomes active. The manager's status.
  tKsStatus Activate() override;

  // When the outermost API call leaves: the manager handles a fatal I/O error
  // of the call (every file closed and reopened, the error record kept).
  // Never throws: a failure of the host's event hook is logged.
  void LeaveOutermostCall() override;

 private:
  Owned<tDataIOManager> ioManager_;
};

// The I/O manager of the calling thread's context; nullptr when the thread
// has none (or its context has no I/O level).
tDataIOManager* amIOManager();
