// The bracket of the engine's API functions and the conversions between the
// public handles and the engine's objects.
//
// A bracketed function enters (-87 without an active context of the
// thread), does its work, and leaves on every way out. An exception that
// escapes the work becomes the call's status through the error record
// (tDBErrorInfo::SaveException), so no API function raises.
#pragma once

#include <utility>

#include "engine/base/ks_context.h"
#include "engine/ks.h"
#include "engine/tables/table_manager.h"

// Leaves the bracket when it goes out of scope.
class tApiCallExit {
 public:
  tApiCallExit() = default;
  ~tApiCallExit() { LeaveApiCall(); }
  tApiCallExit(const tApiCallExit&) = delete;
  tApiCallExit& operator=(const tApiCallExit&) = delete;
};

// Runs `work` (returning a status, or a count of the same sign rule) inside
// the bracket; the result has the work's type.
template <class Work>
auto KsApiCall(Work&& work) -> decltype(std::forward<Work>(work)()) {
  const tKsStatus entry = EnterApiCall();
  if (entry < 0) return entry;
  tApiCallExit exit;
  try {
    return std::forward<Work>(work)();
  } catch (...) {
    return KsThreadContext()->ErrorInfo().SaveException();
  }
}

inline tTabHandle TabOf(tKsTable handle) { return reinterpret_cast<tTabHandle>(handle); }
inline tKsTable HandleOf(tTabHandle handle) { return reinterpret_cast<tKsTable>(handle); }

// Runs `work` on the table of `handle` inside the bracket; -7 for a nil
// handle.
template <class Work>
tKsStatus WithTable(tKsTable handle, Work&& work) {
  return KsApiCall([&] {
    tTab* table = nullptr;
    const tKsStatus st = amTableDescription(TabOf(handle), table);
    return st < 0 ? st : work(table);
  });
}

// Runs `work` on the table of `handle`, activated for use, inside the
// bracket; the result has the work's type (a status or a count).
template <class Work>
auto WithActiveTable(tKsTable handle, Work&& work) -> decltype(work(static_cast<tTab*>(nullptr))) {
  using tResult = decltype(work(static_cast<tTab*>(nullptr)));
  return KsApiCall([&]() -> tResult {
    tTab* table = nullptr;
    const tKsStatus st = amTestTableHandle(TabOf(handle), 0, table);
    if (st != kKsOk) return st;
    return work(table);
  });
}

// The contexts that ksCreate makes are of the most derived level.
inline tContextTM* ContextOf(tKsContextRef ref) { return reinterpret_cast<tContextTM*>(ref); }
inline tKsContextRef RefOf(tContextTM* context) { return reinterpret_cast<tKsContextRef>(context); }
// The thread's context when it is active, else nullptr.
inline tContextTM* ActiveThreadContext() {
  auto* c = dynamic_cast<tContextTM*>(KsThreadContext());
  return c != nullptr && c->Active() ? c : nullptr;
}
