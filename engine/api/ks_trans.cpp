// Transactions over open tables.
#include <algorithm>

#include "engine/api/api_call.h"

namespace {

// A transaction handle is its serial number, not its address: closing a
// table rolls its transaction back and frees it, and a handle the caller
// still holds must then find nothing rather than freed memory.
tKsTrans HandleOf(tTrans* trans) {
  return trans == nullptr ? nullptr
                          : reinterpret_cast<tKsTrans>(static_cast<uintptr_t>(trans->Serial()));
}
tTrans* TransOf(tKsTrans handle) {
  return amTableManager()->TransBySerial(reinterpret_cast<uintptr_t>(handle));
}
// A handle that names no live transaction while transactions run: the one
// it named has ended. With transactions off the manager answers -69 first.
bool EndedAlready(tKsTrans handle, tTrans* found) {
  const tTransLog& log = amTableManager()->TransLog();
  return handle != nullptr && found == nullptr && log.Enabled() && log.Opened();
}

}  // namespace

int16_t ksStartTransaction(tHandleAr& tables, tKsTrans& trans) {
  return KsApiCall([&] {
    std::vector<tTab*> tabs;
    for (tKsTable handle : tables) {
      tTab* table = nullptr;
      const tKsStatus st = amTableDescription(TabOf(handle), table);
      if (st < 0) return st;
      tabs.push_back(table);
    }
    tTrans* t = TransOf(trans);
    if (EndedAlready(trans, t)) return kKsTransInterrupted;
    const tKsStatus st =
        amTableManager()->StartTrans(tabs.data(), static_cast<int32_t>(tabs.size()), t);
    // A failure after the tables were taken in frees the transaction, a
    // running one given by the caller included.
    trans = HandleOf(t);
    return st;
  });
}

int16_t ksFinishTransaction(tKsTrans& trans, bool commit) {
  const tKsTrans handle = trans;
  trans = nullptr;
  return KsApiCall([&] {
    tTrans* t = TransOf(handle);
    if (EndedAlready(handle, t)) {
      // Already rolled back when one of its tables was closed: a roll-back
      // has nothing left to do, a commit must not pass for done.
      return commit ? kKsTransInterrupted : kKsOk;
    }
    return amTableManager()->FinishTrans(t, commit);
  });
}

void ksSetTransTimeOut(uint16_t timeOut) {
  KsApiCall([&] {
    tTableManager* m = amTableManager();
    tTableManagerParams params = m->Params();
    // Every record write sets it again: the same value changes nothing.
    const int32_t wanted = std::max<int32_t>(timeOut, 1);
    if (params.TransTimeOut == wanted) return kKsOk;
    params.TransTimeOut = wanted;
    m->SetParam(params);
    return kKsOk;
  });
}

int16_t ksIsNeedToRoll(tKsTable handle) {
  return WithTable(handle, [](tTab* table) -> tKsStatus {
    const uint32_t both = kTabInTrans | kTabInterrupted;
    return (table->State() & both) == both ? 1 : 0;
  });
}

int16_t ksIsTransactionalTable(tKsTable handle) {
  return WithTable(handle,
                   [](tTab* table) -> tKsStatus { return (table->State() & kTabInTrans) != 0; });
}
