// tVArray: the engine's array of fixed-size items that may be far larger
// than memory (record numbers, keys, journal entries). Small arrays live in a
// memory stream, larger ones in a temporary file of the I/O manager's temp
// folder. Items are put and got in sequence through the window of tAVArray,
// sorted by a compare method and searched in sorted data.
//
// Sorted runs: with a compare method set, every window flushed exactly at
// the sorted count is sorted first, so an array written in sequence consists
// of sorted runs of one window each (the sorted count and the run length say
// how far and how long). Sort merges those runs 16 at a time through a
// second array until one run remains. Callers of the engine API hold an
// array as an unsigned handle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/compare_method.h"
#include "engine/base/status.h"
#include "engine/varray/av_array.h"

class tDataIOManager;

// "Нарушен порядок сортировки файла индексов"
inline constexpr tKsStatus kKsSortOrderBroken = -15;

// Compare of two items (tCmpMethod, compare_method.h).
using tCompareMethod = tCmpMethod;

class tVArray : public tAVArray {
  KALO_CLASS(tVArray, tAVArray)
 public:
  // As tAVArray's.
  tVArray(tStream* stream, bool ownsStream, int32_t base, int32_t count, int32_t itemSize);

  // An array of `count` items of `itemSize` bytes: in a memory stream sized
  // to the data when the data is below the manager's memory share (and the
  // memory can be had), else in a new temporary file (mode 0x42) of the
  // manager's temp folder, sized to the data. Raises the stream's exception
  // when the file cannot be made; nothing is left behind then. `manager`
  // must outlive the array.
  static Owned<tVArray> CreateVA(int32_t count, int32_t itemSize, tDataIOManager& manager);
  // An empty array in a new temporary file.
  static Owned<tVArray> CreateVA(int32_t itemSize, tDataIOManager& manager);
  // A new array over the same stream (not owned), base, item size, count
  // and data size: an independent cursor. This array's window is flushed
  // first. The copy must be freed before this array, and must not read while
  // another cursor grows a memory stream.
  Owned<tVArray> CreateSharedCopy();

  int32_t GetPosByItemNum(int32_t n) override { return n * itemSize_; }
  void DoFlushBuf() override;
  void AdjustRef(int16_t mode) override;
  void* PutPacket(int32_t count) override;
  void* PutNext() override;
  using tAVArray::PutNext;
  void* GetNext() override;
  // Whole items left in the window from the current slot (write mode).
  int32_t Room() const;

  // Sets the compare method; the sorted count and run length restart from 0.
  void SetCompare(const tCompareMethod& method);
  const tCompareMethod& Compare() const { return compare_; }
  // The run length when the sorted count equals the item count, else 0
  // (meaningful after a flush).
  int32_t GetSortLen() const { return sortedCount_ == count_ ? runLen_ : 0; }
  int32_t SortedCount() const { return sortedCount_; }
  int32_t RunLength() const { return runLen_; }
  // Sorts the array by the compare method (which must be set). Stream
  // failures raise; the second array of the merge passes is freed also then.
  void Sort();
  // Writes the items of `src`'s sorted runs, merged `fanIn` runs at a time
  // (at least 2), from position 0 of this array, which ends up holding
  // `src`'s count. An unsorted `src` counts as runs of one item. Afterwards
  // the run length is min(count, src's run length x fanIn), the sorted count
  // is the count and the compare method is `src`'s.
  void MergeSorted(tVArray& src, int32_t fanIn);
  // Searches `key` in the sorted byte range [startPos, endPos), window by
  // window (compare(key, item)). Returns 0 found, 1 between, 2 before all,
  // 3 after all or an empty range, or kKsSortOrderBroken when a following
  // window contradicts the order. With wantFirst startPos becomes the
  // position of the first match (or of the insertion point); with wantEnd
  // endPos becomes the position after the last match, following a run of
  // equal keys across windows.
  int16_t FindValue(const void* key, bool wantFirst, int32_t& endPos, int32_t& startPos,
                    bool wantEnd);
  // The same search by `compare` (which must be set) in place of the
  // array's own compare method, which stays as it is: a caller with a
  // compare of its own (a data stream) leaves nothing bound to itself behind
  // in an array that may outlive it.
  int16_t FindValue(const void* key, const tCompareMethod& compare, bool wantFirst, int32_t& endPos,
                    int32_t& startPos, bool wantEnd);

 private:
  // Loads the window holding byte `pos` for reading, limited to `end`;
  // returns its valid bytes from `pos`, or 0.
  int32_t ReadWindowAt(int32_t pos, int32_t end);

  int32_t winFirstNum_ = 0;  // item number of the window's first item
  int32_t winItems_ = 0;     // items in the window
  int32_t sortedCount_ = 0;
  int32_t runLen_ = 0;
  tCompareMethod compare_;
};

// The current context's memory share (a sixth of its memory budget), or
// 65,536 when the thread has no context.
int32_t amGetMaxVileSize();
