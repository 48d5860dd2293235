// Result sets and variable arrays through their public handles.
#include "engine/api/api_call.h"
#include "engine/api/result_handles.h"
#include "engine/results/results_api.h"

// Gives result sets and variable arrays their public functions by converting handles and calling
// the engine function of the same name, which the internal pointer types select. Calls that only
// use an object convert its handle with ResultOf or ArrayOf. Calls that create, clear or may
// replace one go through Through, so that a change to the internal pointer can reach the caller's
// handle. Arrays of handles are converted through local vectors, and statuses and counts come back
// as the engine gave them.
int32_t ksResultsType(tKsResult result) { return ksResultsType(ResultOf(result)); }

int16_t ksResultsTables(tKsResult result, tHandleAr& tables) {
  std::vector<tTabHandle> handles;
  const tKsStatus st = ksResultsTables(ResultOf(result), handles);
  // The list is replaced whatever the status: old entries go, and the tables the engine did report
  // are returned even beside a failure.
  tables.clear();
  for (tTabHandle h : handles) tables.push_back(HandleOf(h));
  return st;
}

int16_t ksReplaceResultsTable(tKsResult result, int32_t index, tKsTable table) {
  return ksReplaceResultsTable(ResultOf(result), index, TabOf(table));
}

int32_t ksResultsRecCount(tKsResult result) { return ksResultsRecCount(ResultOf(result)); }

void ksClearResults(tKsResult& result) {
  Through<tReqResult>(result, [](tReqResult*& r) {
    ksClearResults(r);
    // Through's callable has to yield a status; this operation reports none, so 0 stands in and
    // the outcome is not passed on.
    return 0;
  });
}

int16_t ksCopyResults(tKsResult& out, tKsResult src) {
  return Through<tReqResult>(out, [&](tReqResult*& r) { return ksCopyResults(r, ResultOf(src)); });
}

int16_t ksMakePhoto(tKsResult& out, tKsTable table) {
  return Through<tReqResult>(out, [&](tReqResult*& r) { return ksMakePhoto(r, TabOf(table)); });
}

int16_t ksMakeGroupPhoto(tKsResult* results, const tKsTable* tables, int16_t count) {
  if (results == nullptr || tables == nullptr) return kKsBadOperand;
  // A negative count would turn into a huge size_t, so it is raised to 0 for the vectors. The
  // engine still receives the original: for -3 both vectors are empty, and the engine decides what
  // to answer.
  const auto n = static_cast<size_t>(std::max<int16_t>(count, 0));
  std::vector<tReqResult*> made(n);
  std::vector<tTabHandle> handles(n);
  for (size_t i = 0; i < n; ++i) handles[i] = TabOf(tables[i]);
  const tKsStatus st = ksMakeGroupPhoto(made.data(), handles.data(), count);
  // Runs after a failure too. The pointers in `made` start as null, so an entry the engine did not
  // fill is written as the handle of a null result. `results` needs room for `count` entries.
  for (size_t i = 0; i < n; ++i) results[i] = HandleOf(made[i]);
  return st;
}

int32_t ksRecordByUniq(tKsResult source, tKsTable table, int32_t element, const void* value,
                       int32_t* handle) {
  return ksRecordByUniq(ResultOf(source), TabOf(table), element, value, handle);
}

int16_t ksOpenResults(tKsResult result, const tColNum* cols, int32_t high) {
  return ksOpenResults(ResultOf(result), cols, high);
}

int16_t ksOldOpenResults(tKsResult result) { return ksOldOpenResults(ResultOf(result)); }

void ksCloseResults(tKsResult result) { ksCloseResults(ResultOf(result)); }

bool ksIsResultOpen(tKsResult result) { return ksIsResultOpen(ResultOf(result)); }

int32_t ksSeekResults(tKsResult result, int32_t offset, int16_t origin) {
  return ksSeekResults(ResultOf(result), offset, origin);
}

int32_t ksLSeekResults(tKsResult result, const void* item, bool& found) {
  return ksLSeekResults(ResultOf(result), item, found);
}

int32_t ksReadResults(tKsResult result, void* buffer, int32_t size) {
  return ksReadResults(ResultOf(result), buffer, size);
}

int32_t ksLReadResults(tKsResult result, void* buffer, int32_t size) {
  return ksLReadResults(ResultOf(result), buffer, size);
}

int32_t ksResultsItemLen(tKsResult result) { return ksResultsItemLen(ResultOf(result)); }

int32_t ksLResultsItemLen(tKsResult result) { return ksLResultsItemLen(ResultOf(result)); }

int32_t ksResultsItemCnt(tKsResult result) { return ksResultsItemCnt(ResultOf(result)); }

int16_t ksResultsItemParm(tKsResult result, std::vector<tColDesc>& columns) {
  return ksResultsItemParm(ResultOf(result), columns);
}

int32_t ksLResultsItemCnt(tKsResult result) { return ksLResultsItemCnt(ResultOf(result)); }

int16_t ksLResultsItemParm(tKsResult result, tElementArray& elements) {
  return ksLResultsItemParm(ResultOf(result), elements);
}

int16_t ksCreateVArray(tKsContextRef context, tKsVArray& array, int32_t itemSize,
                       int32_t capacity) {
  // Set before the context check, so a call refused for lack of a context still leaves the caller
  // a nil array.
  array = nullptr;
  if (context == nullptr) return kKsBadOperand;
  return Through<tVArray>(array, [&](tVArray*& a) {
    // The array works through the context's I/O manager, which is why a null context is refused
    // above: it would be dereferenced here.
    return ksCreateVArray(a, itemSize, capacity, &ContextOf(context)->IOManager());
  });
}

int16_t ksWriteVArray(tKsVArray array, const void* items, int32_t count) {
  return ksWriteVArray(ArrayOf(array), items, count);
}

void ksClearVArray(tKsVArray& array) {
  Through<tVArray>(array, [](tVArray*& a) {
    ksClearVArray(a);
    return 0;
  });
}

int16_t ksVArrayToResults(tKsVArray& array, tKsResult result) {
  // The array goes by reference, so if the engine takes it over or changes its pointer the
  // caller's handle can follow. The result is passed by value and keeps its handle.
  return Through<tVArray>(array,
                          [&](tVArray*& a) { return ksVArrayToResults(a, ResultOf(result)); });
}
