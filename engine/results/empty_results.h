// Empty results of a given shape, bound to a snapshot of their first
// table's state.
#pragma once

#include <cstdint>

#include "engine/base/ks_records.h"
#include "engine/base/status.h"
#include "engine/tables/table.h"

class tReqResult;

// out := an empty result: kind 4 (rows of values) when `elements` are
// given, else 2 (rows of several tables) for more than one table, else 1
// (a record set) with `oneTable`, else 3 (a list). Each element becomes a
// value column, each table a column of its records. With `photoCount` > 0
// the result takes the snapshot of photos[0] (a result of the first
// table), or a fresh snapshot of the first table when photos[0] is
// nullptr. -7 for a nil table, -5 for no table, -37 for a snapshot of
// another table, -4 for a photos[0] without one; out is nullptr on
// failure.
tKsStatus ksCreateEmptyMAB(tReqResult*& out, const ELEMENT* elements, int32_t elementCount,
                           const tTabHandle* tables, int32_t tableCount, tReqResult* const* photos,
                           int32_t photoCount, bool oneTable);
