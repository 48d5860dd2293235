// Result transfer: the records of a target set whose value of a key occurs
// among the values of a source (a semi-join by value), carrying a selection
// from one table to a related one; and the search of the record with the
// greatest value of a key not above a bound, or the least not below it.
//
// Three ways to the same transfer, chosen by the sizes (n the records of a
// table): a source of at most sqrt(n_source) records seeks the target's key
// once per source value (1); else a target set of at most sqrt(n_target)
// records looks each of its values up among the source's (2, a one-table
// source) or both are merged in key order (3).
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "platform/rtl/object.h"

class tReqResult;

// The engine event sent at the start of each transfer, with a
// tInfo_Transfer.
inline constexpr char kEvTransfer[] = "BCHZBKRTV";
struct tInfo_Transfer {
  tReqResult* Source;
  tReqResult* Target;
  int32_t TargetElement;
  int32_t SourceElement;
};

// "Поиск по не ключу"
inline constexpr tKsStatus kKsNotAKey = -36;

enum class tTransferStrategy { kSeekPerValue = 1, kLookUpTargets = 2, kMerge = 3 };

// The strategy ksTransferRSet takes for these operands.
tTransferStrategy ChooseTransferStrategy(tReqResult& target, tReqResult& source);

// The records of `target` (a one-table set) whose element `targetElement`
// equals a value of `source`: a one-table set's element `sourceElement` (0:
// its record numbers, given in the target key's integer form), or the one
// value column of rows of values; by `strategy`. Values of other lengths
// than the target key's refuse (-14). A new one-table result of the
// target's structure and snapshot. Throws EKSCException.
Owned<tReqResult> TransferRecords(tReqResult& target, int32_t targetElement, tReqResult& source,
                                  int32_t sourceElement, tTransferStrategy strategy);

// out := TransferRecords by the chosen strategy; first the transfer event.
// `allTarget` is the caller's word that the target holds every record of
// its table; the result is the same either way. -5 for a missing result;
// -6 for a target that is no one-table set, a source that is neither a
// one-table set nor rows of values with one column; -20 for an element the
// table does not have (negative, or above its element count); -14 for
// values of another length than the target key's. out is nullptr on
// failure.
tKsStatus ksTransferRSet(tReqResult*& out, bool allTarget, tReqResult* target,
                         int32_t sourceElement, tReqResult* source, int32_t targetElement);

// The record number of the record of `result` (a one-table set) with the
// greatest value of key `element` not above `bound` (minimum false) or the
// least not below it (minimum true); nullptr bound: no limit. `value`
// receives that value (the key's length; zeros when no record is found).
// 0 when the set is empty or no value satisfies the bound; -6 for a missing
// result or one that is no one-table set; -5 without a value buffer; -20
// for an element outside 1..element count; -36 for an element without an
// index.
int32_t ksMinMaxSubSearch(tReqResult* result, int16_t element, bool minimum, const void* bound,
                          void* value);
