// Grouping of results: the rows of a result split into groups of equal
// values of chosen columns, with aggregate functions per group; one
// aggregate over a whole result; distinct records and the records of value
// combinations that occur a given number of times.
//
// Group columns are column numbers as the reader takes them (reader.h),
// the field's sign giving the direction of the group order (positive
// ascending). Rows are sorted by the group columns, then by every column of
// a count of distinct values, so that a group's rows come together and its
// distinct values follow one another; without such columns the rows are
// taken in result order and form one group.
//
// Aggregates of a group without rows do not arise: a group has at least one
// row. Over an empty result there are no groups; ksCalcKeyValues then gives
// a count of 0 for the counts and a zero-filled value for every other
// function (a sum or average of 0, a minimum or maximum of zero bytes).
#pragma once

#include <cstdint>

#include "engine/base/compare_method.h"
#include "engine/base/ks_types.h"
#include "engine/base/status.h"
#include "engine/ks.h"

class tReqResult;

// "Неверный тип функции для операции GROUP BY"
inline constexpr tKsStatus kKsBadGroupFunction = -19;

// The functions (kFn...), tFuncNum and tGroupFilter are the interface's
// (engine/ks.h).

// Groups the rows of `result` by the `groupHigh` + 1 columns of `groupCols`
// and computes the `funcHigh` + 1 aggregates of `funcs` per group (function
// 0 is ignored). `sortCompare`, when set, orders the reader rows in place
// of the group and distinct columns; `diffCompare`, when set, tells where a
// group ends in place of the group columns: a row it finds different (not
// 0) from the group's first row starts the next group (two reader rows, as
// `sortCompare` gets them). records (when given) := the records of
// the accepted groups, a result of the source's structure; groups (when
// given) := the accepted group rows as rows of values: each group column
// (its type, length and name), then one unnamed column per function. -5 for
// a missing result or a column the result does not have; -19 for a
// function outside 0..8, or a sum or average of a column that is no
// number. The outputs are nullptr on failure.
tKsStatus ksGroupBy(tReqResult* result, const tColNum* groupCols, int32_t groupHigh,
                    const tFuncNum* funcs, int32_t funcHigh, const tCmpMethod& sortCompare,
                    const tCmpMethod& diffCompare, const tGroupFilter& recordFilter,
                    const tGroupFilter& groupFilter, tReqResult** records, tReqResult** groups);

// buffer := function `func` (1..8) of column `col` over the whole result
// (its result length, see above). -5 for a missing result or a function
// outside 1..8, -19 for a sum or average of a column that is no number.
tKsStatus ksCalcKeyValues(tReqResult* result, tColNum col, int32_t func, void* buffer);

// out := one record (row) of each distinct combination of the columns'
// values, the first in group order; the source's structure.
tKsStatus ksDistinctResults(tReqResult*& out, tReqResult* result, const tColNum* cols,
                            int32_t high);

// out := every record (row) whose combination of the columns' values occurs
// at least `minCount` and at most `maxCount` times; the source's structure.
tKsStatus ksDistinctResultsByCount(tReqResult*& out, tReqResult* result, const tColNum* cols,
                                   int32_t high, int32_t minCount, int32_t maxCount);
