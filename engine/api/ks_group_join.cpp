// Grouping, joins, links, transfers and transformations through the public
// handles.
#include "engine/api/api_call.h"
#include "engine/api/result_handles.h"
#include "engine/results/group_results.h"
#include "engine/results/join_results.h"
#include "engine/results/link_results.h"
#include "engine/results/transfer_results.h"
#include "engine/results/transform_results.h"

namespace {

// The engine's object slot of an optional output handle: its object is
// handed back as the handle on every way out.
class tOutSlot {
 public:
  explicit tOutSlot(tKsResult* handle) : handle_(handle) {}
  ~tOutSlot() {
    // Runs when the wrapper's scope ends, after the engine call in the return statement has stored
    // its object, and also when that call throws. The old value of the caller's handle is
    // overwritten without being read; if the call stored nothing, the handle is made from a null
    // object.
    if (handle_ != nullptr) *handle_ = HandleOf(object_);
  }
  // A copy would write the same handle a second time, from an object_ that the engine call never
  // filled.
  tOutSlot(const tOutSlot&) = delete;
  tOutSlot& operator=(const tOutSlot&) = delete;
  // Null tells the engine call that the caller did not ask for this output. Otherwise the pointer
  // leads into this slot, so the slot must outlive the call.
  tReqResult** Get() { return handle_ != nullptr ? &object_ : nullptr; }

 private:
  tKsResult* handle_;
  tReqResult* object_ = nullptr;
};

}  // namespace

int16_t ksGroupBy(tKsResult result, const tColNum* groupCols, int32_t groupHigh,
                  const tFuncNum* funcs, int32_t funcHigh, const tCompareMethod& sortCompare,
                  const tCompareMethod& diffCompare, const tGroupFilter& recordFilter,
                  const tGroupFilter& groupFilter, tKsResult* records, tKsResult* groups) {
  // Named locals, so that both slots live until the call below has returned; only then do their
  // destructors fill the handles.
  tOutSlot recordSlot(records);
  tOutSlot groupSlot(groups);
  // ResultOf and Get turn handles into object pointers, and these argument types select the
  // engine's function of the same name, so this is not a recursion.
  return ksGroupBy(ResultOf(result), groupCols, groupHigh, funcs, funcHigh, sortCompare,
                   diffCompare, recordFilter, groupFilter, recordSlot.Get(), groupSlot.Get());
}

int16_t ksCalcKeyValues(tKsResult result, tColNum col, int32_t func, void* buffer) {
  // No size travels with buffer, so providing enough room for the values is up to the caller.
  return ksCalcKeyValues(ResultOf(result), col, func, buffer);
}

int16_t ksDistinctResults(tKsResult& out, tKsResult result, const tColNum* cols, int32_t high) {
  // Here out is a reference and so required, unlike the optional pointers of ksGroupBy. The engine
  // call fills the object pointer r, never the handle itself.
  return Through<tReqResult>(
      out, [&](tReqResult*& r) { return ksDistinctResults(r, ResultOf(result), cols, high); });
}

int16_t ksDistinctResultsByCount(tKsResult& out, tKsResult result, const tColNum* cols,
                                 int32_t high, int32_t minCount, int32_t maxCount) {
  return Through<tReqResult>(out, [&](tReqResult*& r) {
    return ksDistinctResultsByCount(r, ResultOf(result), cols, high, minCount, maxCount);
  });
}

int16_t ksTablesJoin(tKsResult* pairs, tKsResult* leftOut, tKsResult* rightOut, tKsResult left,
                     int16_t leftKey, tKsResult right, int16_t rightKey, int16_t flags) {
  // Each output is optional on its own: with pairs null and the other two given, the engine call
  // gets a null first argument and two usable slots.
  tOutSlot pairSlot(pairs);
  tOutSlot leftSlot(leftOut);
  tOutSlot rightSlot(rightOut);
  return ksTablesJoin(pairSlot.Get(), leftSlot.Get(), rightSlot.Get(), ResultOf(left), leftKey,
                      ResultOf(right), rightKey, flags);
}

int16_t ksTablesLink(tKsResult& out, tKsResult first, tKsResult link, bool drop, int16_t mode) {
  return Through<tReqResult>(out, [&](tReqResult*& r) {
    return ksTablesLink(r, ResultOf(first), ResultOf(link), drop, mode);
  });
}

int16_t ksTransferRSet(tKsResult& out, bool allTarget, tKsResult target, int32_t sourceElement,
                       tKsResult source, int32_t targetElement) {
  return Through<tReqResult>(out, [&](tReqResult*& r) {
    // Mind the order: sourceElement follows target, and targetElement follows source. Both are
    // int32_t, so swapping them would compile without complaint.
    return ksTransferRSet(r, allTarget, ResultOf(target), sourceElement, ResultOf(source),
                          targetElement);
  });
}

int32_t ksMinMaxSubSearch(tKsResult result, int16_t element, bool minimum, const void* bound,
                          void* value) {
  // The result is passed on as the full int32_t, not narrowed to the int16_t that the other
  // wrappers return.
  return ksMinMaxSubSearch(ResultOf(result), element, minimum, bound, value);
}

int16_t ksRecordsForTwoKeys(tKsResult& out, tKsResult result, int16_t keyA, int16_t keyB) {
  return Through<tReqResult>(
      out, [&](tReqResult*& r) { return ksRecordsForTwoKeys(r, ResultOf(result), keyA, keyB); });
}

int16_t ksTransformResult(tKsResult result, const tColNum* cols, int32_t high, tKsResult& out) {
  // The output comes last in this function, both in the handle version and in the engine's.
  return Through<tReqResult>(
      out, [&](tReqResult*& r) { return ksTransformResult(ResultOf(result), cols, high, r); });
}
