// Creating, starting and freeing engine contexts, and the small functions on
// the thread's context.
#include "engine/api/api_call.h"

int16_t ksCreate(tKsContextRef& context) {
  auto* c = new tContextTM;
  // Only a thread that has no context yet takes the new one as its current context. A second
  // context created on the same thread is reached through the returned reference alone.
  if (KsThreadContext() == nullptr) SetKsThreadContext(c);
  context = RefOf(c);
  return kKsOk;
}

int16_t ksInit(tKsContextRef context, INIT* params) {
  tContextTM* c = ContextOf(context);
  if (c == nullptr) return kKsNotInitialized;
  try {
    if (params != nullptr) c->SetParam(*params);
    return c->Activate();
  } catch (...) {
    // A throw from SetParam or Activate ends here: the context is marked inactive, and the
    // exception is saved and returned as a status.
    c->SetActive(false);
    return c->ErrorInfo().SaveException();
  }
}

void ksShut(tKsContextRef& context) {
  tContextTM* c = ContextOf(context);
  // The caller's variable is cleared before the object is freed, so it does not keep pointing at a
  // freed context. Other copies of the reference are not touched.
  context = nullptr;
  if (c != nullptr) FreeObject(c);
}

bool IsKsInstalled() { return ActiveThreadContext() != nullptr; }

bool IsKsExclusiveInstalled() {
  const tContextTM* c = ActiveThreadContext();
  return c != nullptr && (c->TableManagerParams().Mode & kKsModeExclusive) != 0;
}

bool WasFatalKsError() {
  tContextTM* c = ActiveThreadContext();
  if (c == nullptr || !c->IOManager().Recovered()) return false;
  // Asking consumes the mark: after one true answer the next call gives false, unless another
  // recovery has set it in between.
  c->IOManager().ClearRecovered();
  return true;
}

void ksBreak(tKsContextRef context) {
  if (context != nullptr) ContextOf(context)->IOManager().RequestBreak();
}

void ksTempPath(std::string& path) {
  path.clear();
  if (tContextTM* c = ActiveThreadContext()) path = c->IOManager().TempFolder();
}

bool ksIsAnyTableOpen() {
  tTableManager* m = amTableManager();
  return m != nullptr && !m->Tables().empty();
}

int16_t ksCloseAllTables() {
  return KsApiCall([] {
    amTableManager()->CloseTables();
    return kKsOk;
  });
}

void ksGetCacheLimits(tKsContextRef context, int32_t& maxCRSize, int32_t& crPoolSize,
                      int32_t& pPoolSize) {
  // Zeroed first, so a null context yields three zeros and not the caller's old values.
  maxCRSize = crPoolSize = pPoolSize = 0;
  const tContextTM* c = ContextOf(context);
  if (c == nullptr) return;
  maxCRSize = c->TableManagerParams().MaxCRSize;
  crPoolSize = c->TableManagerParams().CRPoolSize;
  pPoolSize = c->IOManagerParams().PPoolSize;
}
