// Key search, filters, sorting and logic operations through the public
// handles.
#include <vector>

#include "engine/api/api_call.h"
#include "engine/api/result_handles.h"
#include "engine/results/empty_results.h"
#include "engine/results/key_search.h"
#include "engine/results/logic_results.h"
#include "engine/results/record_filter.h"
#include "engine/results/sort_results.h"

// Forwards searches, filters, sorts and logic operations to the engine functions of the same name,
// after turning public handles into internal pointers. Operands are converted by ResultOf and
// TabOf, while the new result goes through Through, whose lambda receives an internal pointer by
// reference for the engine call to fill. The inner call is not recursion: its arguments are
// internal pointers, so overload resolution picks the engine's function. Field lists, `high`,
// operation codes and callbacks are passed on unchecked, and the status that Through returns is
// the answer.
int16_t ksSearch(tKsResult source, tKsResult& out, tKsTable table, int16_t element, int16_t kind,
                 const void* value1, const void* value2, bool wholeTable) {
  return Through<tReqResult>(out, [&](tReqResult*& r) {
    return ksSearch(ResultOf(source), r, TabOf(table), element, kind, value1, value2, wholeTable);
  });
}

int16_t ksFilterRecords(tKsResult& out, tKsResult source, const int32_t* fields, int32_t high,
                        const tFilterMethod& filter) {
  return Through<tReqResult>(out, [&](tReqResult*& r) {
    return ksFilterRecords(r, ResultOf(source), fields, high, filter);
  });
}

int16_t ksFilterRecordsEx(tKsResult& out, tKsResult source, const tColNum* cols, int32_t high,
                          const tFilterMethod& filter) {
  return Through<tReqResult>(out, [&](tReqResult*& r) {
    return ksFilterRecordsEx(r, ResultOf(source), cols, high, filter);
  });
}

int16_t ksCreateEmptyMAB(tKsResult& out, const ELEMENT* elements, int32_t elementCount,
                         const tKsTable* tables, int32_t tableCount, const tKsResult* photos,
                         int32_t photoCount, bool oneTable) {
  // The engine takes arrays of internal pointers, so the handle arrays are converted element by
  // element. Both vectors are locals of this function, not of the lambda, so their storage
  // outlasts the engine call that reads it.
  std::vector<tTabHandle> handles;
  // A null array or a count of zero or less leaves the vector empty instead of being refused here.
  for (int32_t i = 0; tables != nullptr && i < tableCount; ++i) handles.push_back(TabOf(tables[i]));
  std::vector<tReqResult*> sources;
  for (int32_t i = 0; photos != nullptr && i < photoCount; ++i) {
    sources.push_back(ResultOf(photos[i]));
  }
  return Through<tReqResult>(out, [&](tReqResult*& r) {
    // The counts come from the vectors, not from the caller: null `tables` with a `tableCount` of
    // 3 reaches the engine as 0 tables. `elements` and `elementCount` go on as given.
    return ksCreateEmptyMAB(r, elements, elementCount, handles.data(),
                            static_cast<int32_t>(handles.size()), sources.data(),
                            static_cast<int32_t>(sources.size()), oneTable);
  });
}

int16_t ksLogicResults(tKsResult& out, tKsResult a, tKsResult b, int32_t op) {
  return Through<tReqResult>(
      out, [&](tReqResult*& r) { return ksLogicResults(r, ResultOf(a), ResultOf(b), op); });
}

int16_t ksLogicSyncResults(tKsResult& out, tKsResult a, tKsResult b, int32_t op) {
  return Through<tReqResult>(
      out, [&](tReqResult*& r) { return ksLogicSyncResults(r, ResultOf(a), ResultOf(b), op); });
}

int16_t ksNotResults(tKsResult& out, tKsResult result) {
  return Through<tReqResult>(out,
                             [&](tReqResult*& r) { return ksNotResults(r, ResultOf(result)); });
}

int16_t ksSortResults(tKsResult& out, tKsResult result, const tColNum* cols, int32_t high) {
  return Through<tReqResult>(
      out, [&](tReqResult*& r) { return ksSortResults(r, ResultOf(result), cols, high); });
}

int16_t ksSortResultsByUser(tKsResult& out, tKsResult result, const tColNum* cols, int32_t high,
                            const tCompareMethod& compare) {
  return Through<tReqResult>(out, [&](tReqResult*& r) {
    return ksSortResultsByUser(r, ResultOf(result), cols, high, compare);
  });
}
