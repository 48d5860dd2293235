// Sorting of results: the rows of a result ordered by columns, or by a
// caller's compare, into a new result whose row order is significant. A
// one-table set (kind 1) becomes an ordered list of record handles (kind 3);
// rows of several tables (kind 2) become ordered rows (reported as kind 5);
// lists (3) and rows of values (4) keep their kind.
//
// Sort columns are column numbers as the reader takes them (reader.h) with
// the field's sign giving the direction: positive ascending, negative
// descending. Rows of values (kind 4) are compared on the columns given,
// value columns as (table -1, field k). Rows that compare equal keep the
// order of their record handles, ascending (for rows of several tables or
// of values: of the whole source row, handle by handle and value by value).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/compare_method.h"
#include "engine/base/ks_types.h"
#include "engine/base/status.h"

class tReqResult;

// The engine event sent before each sort, with a tInfo_SortResults.
inline constexpr char kEvSortResults[] = "SV1WKXV2S";
struct tInfo_SortResults {
  tReqResult* Result = nullptr;
  std::vector<int32_t> Columns;
  uint8_t Flag = 1;
};

// ksSortResultsByUser without a compare method.
tKsStatus ksSortResults(tReqResult*& out, tReqResult* result, const tColNum* cols, int32_t high);
// out := a new result with the rows of `result` ordered by the `high` + 1
// columns of `cols`, or, when `compare` is set, by `compare` called with
// pointers to the sort columns of two rows (laid out one after the other
// in the order given). -5 for a missing result or a column it does not
// have; out is nullptr on failure.
tKsStatus ksSortResultsByUser(tReqResult*& out, tReqResult* result, const tColNum* cols,
                              int32_t high, const tCmpMethod& compare);
