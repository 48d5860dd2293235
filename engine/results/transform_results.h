// New results made out of an existing one: the records of a one-table set
// whose value of one key equals the value of another key found in the set
// (a reference to another record's identifier, say), and a result of
// another shape made from chosen columns of a result.
#pragma once

#include <cstdint>

#include "engine/base/ks_types.h"
#include "engine/base/status.h"

class tReqResult;

// out := the records of `result` (a one-table set) whose value of key
// `keyA` equals the value of key `keyB` of a record of the set. Both
// sorted, the two keys' values are merged: each value of key B takes at
// most one record of key A of that value, the first in key A's order. With
// keyA = keyB, or an empty set, a copy of the set. -5 for a missing result,
// keys outside 1..element count, or keys of different types or lengths; -6
// for a result that is no one-table set. out is nullptr on failure.
tKsStatus ksRecordsForTwoKeys(tReqResult*& out, tReqResult* result, int16_t keyA, int16_t keyB);

// out := the rows of `result` read through the `high` + 1 columns of
// `cols` (column numbers as the reader takes them), shaped by the columns:
// - one record-number column (field 0) of table t: a one-table set of t;
// - one record-handle column (field -1) of table t: an ordered list of t;
// - several record-handle columns: rows of those tables in column order;
// - anything else: rows of values, one value column per column (its type,
//   length and name).
// A set or list of the result's own table keeps the result's snapshot;
// one of another table takes a fresh snapshot of it. -5 for a missing
// result, a high index of 2^31 - 1, or a column the result does not have;
// out is nullptr on failure.
tKsStatus ksTransformResult(tReqResult* result, const tColNum* cols, int32_t high,
                            tReqResult*& out);
