// The layout of a paged pool (page_pool.h, paged_image.h): large objects
// cached in 4 KiB pages, with usage statistics per page and per object. The
// allocation area holds the header and the arrays below; the data area holds
// page slot s at offset s x 4096. Both are mapped files of the pool (pool.h),
// read and written only under the pool's mutex, and never shrunk.
//
// Allocation area (little-endian int32; N page slots, M object descriptors):
//   offset     size  meaning
//   0          4     N, page slots
//   4          4     free slots
//   8          4     used slots
//   12         4     bytes of the slot index in use (= used x 4)
//   16         4     clock: bytes taken from the cache so far
//   20         4     hit counter
//   24         4     miss counter
//   28         4     M, object descriptors
//   32         16(N+1)  page entries; entry N is scratch for searches
//   48 + 16N   4N    slot index: the first `used` are the used slots sorted by
//                    descending object number, then descending page address;
//                    the rest are the free slot numbers
//   48 + 20N   4N    age list: the first `used` are the used slots, in the
//                    order eviction last left them, new ones appended
//   48 + 24N   20M   object descriptors, sorted by ascending object number
// Total: TotalRefSize(N, M) = 48 + 24N + 20M.
//
// Page entry (16 bytes):
//   +0   object number
//   +4   page address (a multiple of 4096) plus the valid bytes minus 1
//   +8   clock at last use
//   +12  weight
//
// Object descriptor (20 bytes):
//   +0   object number
//   +4   object size (the largest seen)
//   +8   skip threshold: pages that start below it are not cached
//   +12  clock at last use
//   +16  weight
//
// Weights decay with the clock: w at clock T is w x e^(-(T - t) x kDecay),
// halving every 100,000 bytes of cache reads; each use stores
// trunc(decayed weight) + kUseWeight and the current clock.
#pragma once

#include <cstdint>

inline constexpr int32_t kPageSize = 4096;
inline constexpr int32_t kPageValidMask = kPageSize - 1;

inline constexpr int32_t kPoolSlotsOffset = 0;
inline constexpr int32_t kPoolFreeOffset = 4;
inline constexpr int32_t kPoolUsedOffset = 8;
inline constexpr int32_t kPoolIndexBytesOffset = 12;
inline constexpr int32_t kPoolClockOffset = 16;
inline constexpr int32_t kPoolHitsOffset = 20;
inline constexpr int32_t kPoolMissesOffset = 24;
inline constexpr int32_t kPoolObjectsOffset = 28;
inline constexpr int32_t kPoolEntriesOffset = 32;

inline constexpr int32_t kPageEntrySize = 16;
inline constexpr int32_t kEntryObjectOffset = 0;
inline constexpr int32_t kEntryAddressOffset = 4;
inline constexpr int32_t kEntryClockOffset = 8;
inline constexpr int32_t kEntryWeightOffset = 12;

inline constexpr int32_t kObjDescriptorSize = 20;
inline constexpr int32_t kObjNumberOffset = 0;
inline constexpr int32_t kObjSizeOffset = 4;
inline constexpr int32_t kObjSkipOffset = 8;
inline constexpr int32_t kObjClockOffset = 12;
inline constexpr int32_t kObjWeightOffset = 16;

inline constexpr double kDecay = 6.93147e-6;
inline constexpr int32_t kUseWeight = 1000;
// A fresh pool's slots, and the least growth step.
inline constexpr int32_t kInitialSlots = 32;

inline constexpr int32_t SlotIndexOffset(int32_t n) { return 48 + 16 * n; }
inline constexpr int32_t AgeListOffset(int32_t n) { return 48 + 20 * n; }
inline constexpr int32_t DescriptorsOffset(int32_t n) { return 48 + 24 * n; }
inline constexpr int64_t TotalRefSize(int64_t n, int64_t m) { return 48 + 24 * n + 20 * m; }
