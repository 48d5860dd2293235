// Physical re-ordering of a table's records: the records of a selection are
// rewritten so that, read in the order of their physical numbers, they come
// in the selection's current order. The contents are permuted among the
// selection's own record numbers, so records outside the selection are
// never touched and no record is lost or doubled.
#pragma once

class tTabSelect;
class tProgress;

// Re-orders the selection's records (nil raises EDBException 1). Runs in an
// application transaction over the table, committed on success and rolled
// back otherwise; a cancel in `progress` (may be nil) raises EAbort. A
// record already in its place is not written.
void FizSort(tTabSelect* selection, tProgress* progress);
