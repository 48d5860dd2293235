// A result against later changes of its table: whether it is obsolete, its
// records at another snapshot, single records and record handles as of its
// snapshot, the length of the journal it covers, and deleting its records.
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "engine/results/req_result.h"

// "Неверный тип операнда"
inline constexpr tKsStatus kKsBadOperandType = -6;
// "Переполнение журнала изменений"
inline constexpr tKsStatus kKsJournalFull = -26;
// "Операнд устарел (сменилось состояние БД)"
inline constexpr tKsStatus kKsOperandOutdated = -42;

// 1 when the main table's journal has moved on from the result's snapshot
// (more record numbers issued, or as many and more entries), else 0 (also
// for an empty record set made without a snapshot); -5 for a missing
// result, -6 for one without a table or, not being such a set, without a
// snapshot.
int32_t ksIsResultObsolete(tReqResult* result);
// out := the records of `result` (kind 1) that still exist at another
// snapshot: `base`'s (a result of the same table, -37 otherwise) or, without
// it, a fresh one of the table; a full copy of `result` when that snapshot
// covers the same journal. -5 for a missing result, -6 for another kind. On
// failure out is nullptr.
tKsStatus ksSyncResults(tReqResult*& out, tReqResult* base, tReqResult* result);
// Brings `result` (kind 1, in memory) in place to its table's current
// journal state when only this station's own writes lie between: the
// result's snapshot and the present one belong to the same open
// transaction of this process on the table and nothing was deleted in
// between. The result then means what ksSyncResults would give, plus record
// `added` when it is not 0, and keeps its reader (which reads the new
// snapshot from then on). 1 when advanced, 0 when a full ksSyncResults is
// needed instead (nothing changed then; also for a result without a
// snapshot), -44 for `added` outside the table, -5 / -6 as ksSyncResults.
int32_t ksAdvanceResults(tReqResult* result, int32_t added);
// handle := the version of record `recNo` of `table` as of `result`'s
// snapshot (nullptr: the table's current journal state); -44 for a number
// outside the snapshot, -45 for a deleted record, -37 for a result of
// another table, -43 for a table opened with mode bit 0x20.
tKsStatus ksHandleFromRecNo(tReqResult* result, tTabHandle table, int32_t recNo, int32_t& handle);
// buffer := record `recNo` as of `result`'s snapshot: ksHandleFromRecNo, then
// the version that the handle locates (ksReadRecordByHandle).
tKsStatus ksReadRecord(tReqResult* result, tTabHandle table, int32_t recNo, void* buffer);
// The length in bytes of the journal's numbers file at the result's
// snapshot: where ksReadTableChanges goes on from. -5 for a missing result
// or one without snapshot, -4 for one without kind, -6 for kinds other than
// 1 and 3.
int32_t ksGetDiffLength(tReqResult* result);
// Deletes the records of `result` (kind 1) that still exist, by deletion
// entries in ascending record number under the journal head's lock, and
// returns their number (0 for an empty result, without locking). -5 for a
// missing result, -6 for another kind, -43 when the table refuses
// deletions or a batch runs on it, -42 when the journal holds fewer entries than at the result's
// snapshot (it was rebuilt), -26 when the journal has no room for them.
int32_t ksDeleteRecords(tReqResult* result);
