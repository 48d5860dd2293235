// Sorting the spill files of the difference arrays: record numbers deleted
// (3-byte tRecFNum items) and change entries (6-byte DIFFER items: record
// number, position of the record image in the .KDR). Sorts are external:
// chunks of the set's window are sorted in memory and the runs merged through
// a second set, so sets larger than memory work.
#pragma once

#include <cstdint>

#include "engine/base/compare_method.h"
#include "engine/base/status.h"

struct VILE;
struct QEL;
class tTab;

// Flags of amSortDiffVile: bit 0 by position, bit 1 by number (both:
// number, then position; bit 1 alone: 3-byte numbers), bit 2 press.
inline constexpr int16_t kDiffByPos = 1;
inline constexpr int16_t kDiffByNum = 2;
inline constexpr int16_t kDiffPress = 4;
// The deleted array and the changes array.
inline constexpr int16_t kDiffDeletedFlags = kDiffByNum | kDiffPress;
inline constexpr int16_t kDiffChangesFlags = kDiffByNum | kDiffByPos | kDiffPress;

// Sorts the open set `v` by `compare`; a set of 0 or 1 items is sorted.
// Afterwards `v` may stand on other storage (the sorted copy takes its
// place). 0 or a spill-file status.
tKsStatus amSortRawVile(VILE& v, const tCmpMethod& compare);
// Sorts by the comparer the flags choose; with kDiffPress only the last of
// the entries with one record number is kept (a number 0: -80).
tKsStatus amSortDiffVile(VILE& v, int16_t flags);
// Sorts, then keeps the first of each run of entries `compare` finds equal.
tKsStatus amPressValues(VILE& v, const tCmpMethod& compare);
// Writes the largest value of the element's key at `buf` (its length).
void amMaxKeyValue(const tTab& table, void* buf, const QEL& element);
