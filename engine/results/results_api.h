// The engine's calls on result sets over its own objects, behind the ks
// calls of engine/ks.h: type, tables, count, copy and free, snapshots, and
// reading through a reader (open, position, read, describe). A failure
// raised inside is stored in the calling thread's error record and its
// status returned.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/status.h"
#include "engine/results/photo_results.h"
#include "engine/results/reader.h"
#include "engine/results/req_result.h"
#include "engine/tables/head_edit.h"
#include "engine/varray/varray.h"

class tDataIOManager;

// "Доступ к результату не открыт"
inline constexpr tKsStatus kKsResultNotOpen = -3;
// "БДС не содержит результатов"
inline constexpr tKsStatus kKsNoResults = -4;
// "Доступ к результатам уже открыт"
inline constexpr tKsStatus kKsResultOpen = -8;

// The record count; -5 for a missing result.
int32_t ksResultsRecCount(tReqResult* result);
// Frees the result (and its reader) and clears the variable.
void ksClearResults(tReqResult*& result);
// out := a copy of `src` with contents of its own; nullptr on failure.
tKsStatus ksCopyResults(tReqResult*& out, tReqResult* src);

// out := a kind-1 result over the table (activated first) that holds a
// fresh snapshot and no records; nullptr on failure.
tKsStatus ksMakePhoto(tReqResult*& out, tTabHandle table);
// For each of the `count` tables a result as ksMakePhoto makes it, all taken
// while the transaction log's head is locked, so that no transaction ends
// between them. All or nothing: on failure every entry is nullptr. -5 when
// either array is missing.
tKsStatus ksMakeGroupPhoto(tReqResult** results, const tTabHandle* tables, int16_t count);
// The number of the live record whose element `element` equals `value` at
// `source`'s snapshot (nullptr: a fresh one), 0 when there is none, or a
// status; handle (when given) := its version. -7 for a nil table, -5 for an
// element the table does not have.
int32_t ksRecordByUniq(tReqResult* source, tTabHandle table, int32_t element, const void* value,
                       int32_t* handle);

// Opens a reader with `cols` (high index -1: every column) and 4-byte
// record numbers; -8 when one is open (it stays).
tKsStatus ksOpenResults(tReqResult* result, const tColNum* cols, int32_t high);
// Opens a reader of every field of every table, table by table.
tKsStatus ksOldOpenResults(tReqResult* result);
void ksCloseResults(tReqResult* result);
bool ksIsResultOpen(tReqResult* result);
// The row index after the move, or a status; -3 when not open.
int32_t ksSeekResults(tReqResult* result, int32_t offset, int16_t origin);
int32_t ksLSeekResults(tReqResult* result, const void* item, bool& found);
// Rows of the reader's row length, as many as `size` bytes hold; the bytes
// written.
int32_t ksReadResults(tReqResult* result, void* buffer, int32_t size);
// Whole source rows, as many as `size` bytes hold; the bytes written.
int32_t ksLReadResults(tReqResult* result, void* buffer, int32_t size);
int32_t ksResultsItemLen(tReqResult* result);
int32_t ksLResultsItemLen(tReqResult* result);
int32_t ksResultsItemCnt(tReqResult* result);
tKsStatus ksResultsItemParm(tReqResult* result, std::vector<tColDesc>& out);
int32_t ksLResultsItemCnt(tReqResult* result);
// One element per source element: length, offset, field type and name.
tKsStatus ksLResultsItemParm(tReqResult* result, std::vector<ELEMENT>& out);

// Variable arrays handed to callers: made in `manager` (nullptr: the calling
// thread's), with room for `capacity` items when it is not 0, positioned for
// writing.
tKsStatus ksCreateVArray(tVArray*& array, int32_t itemSize, int32_t capacity,
                         tDataIOManager* manager = nullptr);
// Appends `count` items of the array's item size.
tKsStatus ksWriteVArray(tVArray* array, const void* items, int32_t count);
// Frees the array and clears the handle.
void ksClearVArray(tVArray*& array);
// The array becomes the result's contents: for a kind-1 result its items are
// 3-byte record numbers that become the set (each counted once); the array
// is freed and the handle cleared either way.
tKsStatus ksVArrayToResults(tVArray*& array, tReqResult* result);
