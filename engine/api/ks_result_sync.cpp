// Public forms of the result operations against later changes of a table.
#include "engine/api/api_call.h"
#include "engine/api/ks_result_snapshot.h"
#include "engine/api/result_handles.h"
#include "engine/results/result_sync.h"

// Forwards questions and updates about a result whose table may have changed to the engine
// overloads, chosen by the internal pointer types that ResultOf and TabOf yield. Only
// ksSyncResults makes a new result, so it alone needs Through; ksResultHasSnapshot is answered
// here from the result itself.
int32_t ksIsResultObsolete(tKsResult result) { return ksIsResultObsolete(ResultOf(result)); }

int32_t ksResultHasSnapshot(tKsResult result) {
  // The next line reads a member of the result, so nil has to be answered before it.
  if (result == nullptr) return kKsBadOperand;
  return ResultOf(result)->Photo() != nullptr ? 1 : 0;
}

int16_t ksSyncResults(tKsResult& out, tKsResult base, tKsResult result) {
  return Through<tReqResult>(
      out, [&](tReqResult*& r) { return ksSyncResults(r, ResultOf(base), ResultOf(result)); });
}

int32_t ksAdvanceResults(tKsResult result, int32_t added) {
  return ksAdvanceResults(ResultOf(result), added);
}

int16_t ksHandleFromRecNo(tKsResult result, tKsTable table, int32_t recNo, int32_t& handle) {
  return ksHandleFromRecNo(ResultOf(result), TabOf(table), recNo, handle);
}

int16_t ksReadRecord(tKsResult result, tKsTable table, int32_t recNo, void* buffer) {
  return ksReadRecord(ResultOf(result), TabOf(table), recNo, buffer);
}

int32_t ksDeleteRecords(tKsResult result) { return ksDeleteRecords(ResultOf(result)); }
