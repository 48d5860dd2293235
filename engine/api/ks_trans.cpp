// Transactions over open tables.
#include <algorithm>

#include "engine/api/api_call.h"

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
