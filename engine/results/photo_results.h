// Results made from a table's snapshot: a snapshot result (a kind-1 result
// that holds a fresh snapshot and no records), the set of a snapshot's live
// records, and the search of the live record that holds a value of a
// unique key.
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "engine/results/req_result.h"
#include "engine/tables/diff_runs.h"
#include "lib/streams/memory_stream.h"

class tTab;
struct tDetail;

// "Разные таблицы операндов"
inline constexpr tKsStatus kKsOtherTable = -37;

// out := a kind-1 result over `table` (activated first) that holds a fresh
// snapshot and an empty set; nullptr and the status on failure.
tKsStatus MakePhotoResult(tTabHandle table, Owned<tReqResult>& out);

// A kind-1 result over `table` (activated first) at `photo` (nullptr: a
// fresh snapshot) with an empty set. Throws EKSCException (-37 for a
// snapshot of another table).
Owned<tReqResult> EmptyRecordSet(tTabHandle table, tPhotoRef photo);

// The bit set of the live records at `photo` (the record numbers 1..L of
// the snapshot without those its journal deleted); with `within`, only
// those of them that `within`'s bits hold. Throws EKSCException (-80 for a
// deleted number beyond the snapshot).
Owned<tMemoryStream> LiveBitsOf(tTablePhoto& photo, tReqResult* within);

// The live records of `table` at `photo` (nullptr: a fresh snapshot): the
// record numbers 1..L of the snapshot without those its journal deleted,
// as a kind-1 result that shares the snapshot. Throws EKSCException (-37
// for a snapshot of another table).
Owned<tReqResult> LiveRecordSet(tTabHandle table, tPhotoRef photo);
// The same at `source`'s snapshot (nullptr, or a result without one: a
// fresh snapshot).
Owned<tReqResult> LiveRecordSet(tTabHandle table, const tReqResult* source);

// The record number of the live record of `table` whose element `element`
// equals `value` as of `photo` (nullptr: a fresh snapshot), 0 when there is
// none; handle (when given) := that record's version (a record number, or
// a journal image position with bit 24 set). Element 0: `value` is an
// int32 record number, located in the snapshot (-44 outside the table,
// -45 deleted). A text key's value is taken up to its zero byte and padded
// with blanks. Throws EKSCException.
int32_t RecordByUniq(tTabHandle table, tPhotoRef photo, int32_t element, const void* value,
                     int32_t* handle);

// The journal's values of key `d` (an element of `table`) over the records
// a run changed: items of the value, the 3-byte record number and the
// 4-byte image handle, sorted by the key's compare and then by record
// number. The builder of tTablePhoto::ForEachRunKeys for element
// d.Number. Throws EKSCException.
tRunKeys RunKeysOf(tTab& table, const tDetail& d, tDiffArrays& arrays);
