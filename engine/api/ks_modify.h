// Changing the records of a result set as one batch.
#pragma once

#include <cstdint>

#include "engine/ks.h"
#include "engine/results/req_result.h"

// Calls `method` with each record of `result` (kind 1 or 3, else -5; the
// record's current version, its number first) and writes the records it
// changed into the journal as one unit. Unless flags bits 0-1 are 2, the
// unique keys whose values changed are checked against each other and the
// live records outside the result: a duplicate gives -25 and no change.
// -5 without a method or result, -26 when the journal cannot take as many
// entries, -43 when the table may not take changes, -42 when the journal
// moved on since the result's snapshot; any failure leaves the table as it
// was. An empty result changes nothing (0).
int16_t ksModifyRecords(tReqResult* result, tModifyFunc method, int32_t flags);
