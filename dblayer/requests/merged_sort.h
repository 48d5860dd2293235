// Sorting a table's selection by fields of the tables merged into it: the
// selection and copies of the merged tables are joined (tJoiner), the
// merged result is sorted on the keys, and the table's records are taken
// in that order. Installed into the table layer (MergedSortProc) when the
// library loads.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ks.h"

class TTabSelect1;

// `source` (a selection of `table`) ordered by `keys`; records without a
// partner in a merged table keep their place among the others (their merged
// values count as empty). 0 or a negative engine status.
int32_t SortByMergedFields(TTabSelect1* table, tKsResult source, const std::vector<int16_t>& keys,
                           tKsResult& out);
