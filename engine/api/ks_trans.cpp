// Transactions over open tables.
#include <algorithm>

#include "engine/api/api_call.h"

namespace {

tTrans* TransOf(tKsTrans trans) { return reinterpret_cast<tTrans*>(trans); }
tKsTrans HandleOf(tTrans* trans) { return reinterpret_cast<tKsTrans>(trans); }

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
    const tKsStatus st =
        amTableManager()->StartTrans(tabs.data(), static_cast<int32_t>(tabs.size()), t);
    // A failure after the tables were taken in frees the transaction, a
    // running one given by the caller included.
    trans = HandleOf(t);
    return st;
  });
}

int16_t ksFinishTransaction(tKsTrans& trans, bool commit) {
  tTrans* t = TransOf(trans);
  trans = nullptr;
  return KsApiCall([&] { return amTableManager()->FinishTrans(t, commit); });
}

void ksSetTransTimeOut(uint16_t timeOut) {
  KsApiCall([&] {
    tTableManager* m = amTableManager();
    tTableManagerParams params = m->Params();
    params.TransTimeOut = std::max<int32_t>(timeOut, 1);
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
