// Record filters: the rows of a result for which a caller's filter method
// says yes, as a new result of the source's structure (a bit set for a
// one-table set, source rows otherwise).
#pragma once

#include <cstdint>

#include "engine/base/ks_types.h"
#include "engine/base/status.h"
#include "engine/results/search_data.h"

class tReqResult;

// method := the filter of `routine` called with `object` as its data.
void FilterMethod(tFilterMethod::Thunk routine, void* object, tFilterMethod& method);

// The rows of `source` for which `filter`, called with a pointer to the
// values of `cols` (high + 1 column numbers as the reader takes them, laid
// out one after the other), returns a positive value; a negative value
// stops the scan (the rows accepted so far stay). Throws EKSCException.
Owned<tReqResult> FilterRows(tReqResult& source, const tColNum* cols, int32_t high,
                             const tFilterMethod& filter);

// API forms: out := FilterRows of the source, or nullptr and the status.
// ksFilterRecords takes field numbers f of the main table (column (0, f)).
tKsStatus ksFilterRecords(tReqResult*& out, tReqResult* source, const int32_t* fields, int32_t high,
                          const tFilterMethod& filter);
tKsStatus ksFilterRecordsEx(tReqResult*& out, tReqResult* source, const tColNum* cols, int32_t high,
                            const tFilterMethod& filter);
