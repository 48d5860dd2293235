// The API's engine context, its start parameters and the per-thread slot.
#include "engine/base/ks_context.h"

#include <algorithm>

namespace {
// Keeps one engine context per thread and counts the nested API calls made on it. SetParam spreads
// the start parameters over the callbacks, the event hook and two parameter records, and Activate
// sets the flag without which EnterApiCall refuses every call. Progress reports go straight to the
// stored callbacks.
thread_local tKsContext* threadContext = nullptr;
}  // namespace

tKsContext* KsThreadContext() { return threadContext; }

void SetKsThreadContext(tKsContext* context) { threadContext = context; }

tKsStatus EnterApiCall() {
  tKsContext* c = threadContext;
  if (c == nullptr || !c->Active()) return kKsNotInitialized;
  c->SetDepth(static_cast<int16_t>(c->Depth() + 1));
  return kKsOk;
}

void LeaveApiCall() {
  tKsContext* c = threadContext;
  if (c == nullptr || c->Depth() == 0) return;
  c->SetDepth(static_cast<int16_t>(c->Depth() - 1));
  // The depth is already 0 when the hook runs. With two nested calls the first leave lowers it
  // from 2 to 1 and skips the hook; the second runs it.
  if (c->Depth() == 0) c->LeaveOutermostCall();
}

void AutoCacheSizes(const tContext& context, INIT& params) {
  params.MaxCRSize = 256;
  params.CRPoolSize = 2048;
  params.PPoolSize = 2048;
  if (context.MemSize() > 32 * kMiB) {
    const auto kb = static_cast<int32_t>(context.MemoLeft() / 1024);
    // With 64 MiB left kb is 65536, which gives 2048, 16384 and 16384; the lower bounds hold when
    // little memory is left.
    params.MaxCRSize = std::max(256, kb / 32);
    params.CRPoolSize = std::max(2048, kb / 4);
    params.PPoolSize = std::max(2048, kb / 4);
  }
}

tKsContext::~tKsContext() {
  // The slot is per thread, so only the destroying thread's slot is cleared, and not when it holds
  // another context.
  if (threadContext == this) threadContext = nullptr;
}

void tKsContext::SetParam(INIT& params) {
  onStartProgress_ = params.OnStartProgress;
  onDrawProgress_ = params.OnDrawProgress;
  onStopProgress_ = params.OnStopProgress;
  // Must run before the records below are filled, because they copy the cache limits it writes
  // into params.
  if (params.AutoCache) AutoCacheSizes(*this, params);
  UserInfo().SetParam(params.OnEventNotify);
  const auto files = std::max<int16_t>(params.Files, 200);
  const auto waitTime = std::max<int16_t>(params.WaitTime, 1);
  const auto delayUnits = std::clamp<int16_t>(params.DelayUnits, 0, 360);
  ioParams_ = {files, waitTime, delayUnits, params.PPoolSize, params.TempPath, params.StationName};
  tmParams_ = {params.Mode,        std::max(params.TransTimeOut, 1),
               waitTime,           delayUnits,
               params.MaxCRSize,   params.CRPoolSize,
               params.StationName, params.TransPath};
}

tKsStatus tKsContext::Activate() {
  SetActive(true);
  return kKsOk;
}

void tKsContext::StartPI(void*&, int16_t kind, uint32_t total, const std::string& text) {
  if (onStartProgress_ != nullptr) onStartProgress_(kind, total, text.c_str());
}

void tKsContext::DrawPI(void*, int32_t pos) {
  if (onDrawProgress_ != nullptr) onDrawProgress_(pos);
}

void tKsContext::StopPI(void*&) {
  if (onStopProgress_ != nullptr) onStopProgress_();
}
