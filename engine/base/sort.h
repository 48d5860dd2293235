// In-place sort and binary search of fixed-size items in a memory buffer,
// ordered by a compare method (compare_method.h).
#pragma once

#include <cstdint>

#include "engine/base/compare_method.h"

// Sorts the items from `lo` to `hi` (`hi` is the address of the last item) in
// place: an iterative quick sort with a median-of-three pivot whose ranges of
// at most 25 items are finished by insertion. Not stable. `spare` must hold
// one item. The stack of 32 pending ranges cannot overflow: the larger part is
// pushed and the smaller one taken first, so the depth stays below
// log2(item count) < 32. Scans are bounded by the range, so even an
// inconsistent compare cannot step outside it. The key compare of text and
// byte fields (CmpKeyBytes) is done in place instead of through the method,
// with the same results.
void QuickSort(void* spare, uint32_t itemSize, void* lo, void* hi, const tCmpMethod& compare);

// Sorts a buffer of `bytes` bytes (whole items; a remainder is left alone).
// Does nothing unless itemSize < bytes.
void SortBuf(void* buf, uint32_t bytes, uint32_t itemSize, const tCmpMethod& compare);
// SortBuf(buf, bytes, itemSize, *compare); returns `buf`.
void* amSortBuf(void* buf, uint32_t bytes, void* ignored, uint32_t itemSize,
                const tCmpMethod* compare);

// Results of BufSearch.
inline constexpr int kBufFound = 0;     // lo: first equal item, hi: past the last equal
inline constexpr int kBufBetween = 1;   // lo: last item less, hi: first item greater
inline constexpr int kBufBelowAll = 2;  // lo = hi = buf
inline constexpr int kBufAboveAll = 3;  // lo = hi = buf + bytes (also when empty)

// Binary search of `key` in a buffer sorted by `compare`, called as
// compare(key, item). Returns one of the results above and, through `lo` and
// `hi` when not nullptr, the places the table gives. An item size of 0 counts
// as an empty buffer.
int BufSearch(const void* key, uint32_t itemSize, const void* buf, uint32_t bytes,
              const tCmpMethod& compare, const void** lo, const void** hi);
