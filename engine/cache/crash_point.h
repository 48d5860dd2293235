// Steps inside the changes to the shared cache's areas at which a test may
// stop its process (its hook sends itself SIGKILL at a chosen step), to show
// that an area left half-changed is never used as it is. A program sets no
// hook: each step costs one test of a null pointer.
#pragma once

using tCacheStepHook = void (*)();

inline tCacheStepHook CacheStepHook = nullptr;

inline void CacheStep() {
  if (CacheStepHook != nullptr) CacheStepHook();
}
