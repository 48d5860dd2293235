// The engine context that the API creates for a thread, its start
// parameters, and the per-thread slot through which the flat `am*` entry
// points find it.
//
// Every API call enters through EnterApiCall and leaves through LeaveApiCall
// (also when it fails); the slot keeps the thread's context between calls.
// ksInit's start parameters flow from `INIT` through tKsContext::SetParam to
// the progress callbacks, the event hook and the parameter records of the
// file I/O manager and the table manager, which take them when activated.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/context.h"
#include "engine/base/ks_records.h"
#include "engine/base/user_info.h"

// What the file I/O manager takes from INIT.
struct tIOManagerParams {
  int16_t Files = 800;
  int16_t WaitTime = 5;
  int16_t DelayUnits = 3;
  int32_t PPoolSize = 0;
  std::string TempPath = "TEMP";
  std::string StationName = "USER";
};

// What the table manager takes from INIT.
struct tTableManagerParams {
  int16_t Mode = 0;
  int32_t TransTimeOut = 5;
  int16_t WaitTime = 5;
  int16_t DelayUnits = 3;
  int32_t MaxCRSize = 0;
  int32_t CRPoolSize = 0;
  std::string StationName = "USER";
  std::string TransPath = "TRANS";
};

// The cache limits that AutoCache gives for a context: 256, 2048 and 2048 KB,
// raised on machines reckoned above 32 MiB to the memory left to the engine
// (KB) divided by 32, 4 and 4.
void AutoCacheSizes(const tContext& context, INIT& params);

class tKsContext : public tContext {
  KALO_CLASS(tKsContext, tContext)
 public:
  tKsContext() = default;
  explicit tKsContext(const os::MemoryStatus& status) : tContext(status) {}
  // Clears the thread's slot when it holds this context.
  ~tKsContext() override;

  // Takes the start parameters; with AutoCache the computed limits are written
  // back into `params` first. Files below 200 count as 200, WaitTime and
  // TransTimeOut below 1 as 1, DelayUnits is kept within 0..360.
  void SetParam(INIT& params);

  // Makes the context usable: each level that owns a manager starts it with
  // its share of the start parameters. Active afterwards only on success; the
  // first failing status is returned. Nothing to start at this level.
  virtual tKsStatus Activate();

  const tIOManagerParams& IOManagerParams() const { return ioParams_; }
  const tTableManagerParams& TableManagerParams() const { return tmParams_; }

  // Runs when the outermost API call of the thread leaves the bracket. The
  // level that owns the file I/O manager overrides it to handle a fatal I/O
  // error of the call (the files closed and reopened, the error record kept).
  // Runs on every way out, an exception's included, so it must not throw.
  // Nothing at this level.
  virtual void LeaveOutermostCall() {}

  // Progress through the host's callbacks, each only when set.
  void StartPI(void*& pi, int16_t kind, uint32_t total, const std::string& text) override;
  void DrawPI(void* pi, int32_t pos) override;
  void StopPI(void*& pi) override;

 private:
  tStartProgress onStartProgress_ = nullptr;
  tDrawProgress onDrawProgress_ = nullptr;
  tStopProgress onStopProgress_ = nullptr;
  tIOManagerParams ioParams_;
  tTableManagerParams tmParams_;
};

// The calling thread's context, or nullptr.
tKsContext* KsThreadContext();
// Puts `context` (or nullptr) into the calling thread's slot.
void SetKsThreadContext(tKsContext* context);

// The API bracket. Enter: -87 when the thread has no context or an inactive
// one, else counts the call and returns 0. Leave: uncounts it (nothing when
// there is no context or no call in progress) and, when the outermost call
// leaves, runs the context's LeaveOutermostCall. Every API function that
// entered successfully leaves on every way out.
tKsStatus EnterApiCall();
void LeaveApiCall();
