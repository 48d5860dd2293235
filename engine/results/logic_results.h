// Logic operations on results: AND, OR, XOR and AND-NOT of two results of
// the same structure and the same snapshot, and the complement of a
// one-table result within its snapshot's live records.
//
// One-table results (kind 1) are combined bit by bit. Results made of rows
// are combined as sets of whole source rows: rows compare handle by handle
// (unsigned) and value by value (the element's compare); an operand not in
// that order is read through a sorted copy, and the outcome is in that
// order (ordered rows of several tables become plain rows, kind 2).
//
// AND-NOT (code 4) is always "the first operand without the rows of the
// second", whichever operand receives the outcome.
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "engine/results/result_sync.h"

class tReqResult;

enum : int32_t { kLogicAnd = 1, kLogicOr = 2, kLogicXor = 3, kLogicAndNot = 4 };

// out := a op b. `out` is nullptr for a new result, or a or b to receive
// the outcome in place (the other operand stays as it is). -5 for a missing
// operand, a and b the same object, an `out` that is neither operand, or
// an operation outside 1..4; -6 for results of different structure; -42
// for snapshots of different journal lengths or one-table sets of
// different sizes. On failure nothing changes and a new `out` stays
// nullptr.
tKsStatus ksLogicResults(tReqResult*& out, tReqResult* a, tReqResult* b, int32_t op);

// out := the live records of r's snapshot that r does not hold. `out` is
// nullptr for a new result or r itself. -5 for a missing r or an `out`
// that is another result, -6 for r not of kind 1.
tKsStatus ksNotResults(tReqResult*& out, tReqResult* r);

// out := a new result of a op b, after the operand whose snapshot covers
// the shorter journal has been brought to the other's snapshot (its records
// that no longer exist there are dropped). The statuses of the length
// query and of the synchronisation (-6 for operands that are no record
// sets when their snapshots differ) are returned; out is nullptr on
// failure.
tKsStatus ksLogicSyncResults(tReqResult*& out, tReqResult* a, tReqResult* b, int32_t op);
