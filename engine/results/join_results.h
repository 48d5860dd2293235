// Join of two one-table results on a key field of each: the pairs of
// records whose key values are equal, as rows of two tables, with the
// unmatched records of either side kept on request (outer joins). Both
// sides are read once in key order (the filtered-record stream), so neither
// is held in memory; only the records of one key value of the other side
// are, while every driving record of that value is paired with them.
//
// The driving side (the pairs' first table) is the left one unless only the
// right key is unique, or, with neither unique, the right side holds fewer
// records; then the result is marked exchanged (kResExchanged). Pairs come
// in key order, a driving record's pairs together in the other side's key
// order; a missing partner is a 0 handle.
//
// Per-side results hold the records of their side that occur in the pairs:
// every record of an outer side, the records with a partner of an inner
// side.
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "engine/ks.h"

class tReqResult;

// The join flags (kJoinKeepLeft, kJoinKeepRight) are the interface's
// (engine/ks.h).

// "Несовместимые ключи"
inline constexpr tKsStatus kKsIncompatibleKeys = -14;

// pairs, leftOut, rightOut (each may be nullptr, not all three): the pair
// result and the per-side results of joining `left` on its element
// `leftKey` with `right` on `rightKey`. -5 for a missing operand, the same
// object on both sides, or no output asked for; -6 for an operand that is
// no one-table set; -20 for a key the table does not have; -14 for keys of
// different lengths. On failure the outputs are nullptr.
tKsStatus ksTablesJoin(tReqResult** pairs, tReqResult** leftOut, tReqResult** rightOut,
                       tReqResult* left, int16_t leftKey, tReqResult* right, int16_t rightKey,
                       int16_t flags);
