// Narrowing a selection table by distinct values, by two keys, by the
// extremes of a key and by a caller's filter. A nil table raises
// EDBException 1; engine failures are raised through the table's handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ks.h"

class tIARecord;
class tTabSelect;

// The columns of the fields named in `names` (separated by ";" or a zero
// byte; each must exist); an empty text gives every field.
void SetColNums(std::vector<tColNum>& columns, tTabSelect* table, const std::string& names);
// One record per distinct combination of the named fields.
void DistinctSelect(tTabSelect* table, const std::string& names);
// The records whose combination occurs from `low` to `high` times (a high
// below the low counts as the low).
void DistinctSelectByCount(tTabSelect* table, const std::string& names, int32_t low, int32_t high);
// The record with the largest value of key `key` not above `bound` (or,
// without `maximum`, the smallest not below it; nil: no bound); its value
// into `value`. `result`: its number, 0 for none.
void MinMaxSubSearch(tTabSelect* table, int16_t key, bool maximum, const void* bound, void* value,
                     int32_t& result);
// Keeps the records whose key `keyA` value equals the key `keyB` value of a
// record of the selection (each value taking one record).
void SelectRecordsForTwoKeys(tTabSelect* table, int16_t keyA, int16_t keyB);

// The caller's test of one row: the filter record shows the row's values of
// the filter columns. True keeps the row.
using tFilterFunc = bool (*)(void* data, tIARecord* record);
// Keeps the rows of the table's own result that `function` accepts, shown
// through columns[0..last] (last -1: every field of the record). Column 0 is
// the record number ("RowID"), -1 the record handle ("RowAddr"), -2 the
// row's position ("RowPos"), any other the table's field.
void Filter(tTabSelect* table, const std::vector<int16_t>& columns, int last, tFilterFunc function,
            void* data);
