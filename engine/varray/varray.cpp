// tVArray: creation, put and get, sorted runs, sort, merge and search.
#include "engine/varray/varray.h"

#include <algorithm>
#include <cstring>

#include "engine/base/context.h"
#include "engine/base/exceptions.h"
#include "engine/base/sort.h"
#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "lib/streams/file_stream.h"
#include "lib/streams/memory_stream.h"

namespace {
// Merge passes of Sort take this many runs at a time.
constexpr int32_t kSortFanIn = 16;
constexpr uint32_t kTempArrayMode = kStreamReadWrite | kStreamShareDenyNone;  // 0x42
constexpr char kTempArrayPrefix[] = "va";

// Multiplies in 64 bits: 50,000 items of 50,000 bytes are 2,500,000,000, which would overflow the
// int32_t sizes used by the arrays. A count of 0 is accepted.
int32_t CheckedSize(int32_t count, int32_t itemSize) {
  if (itemSize <= 0) throw EKSCException(kKsEmptyDataArray);
  const int64_t size = static_cast<int64_t>(count) * itemSize;
  if (count < 0 || size > INT32_MAX) throw EKSCException(kKsBadOperand);
  return static_cast<int32_t>(size);
}

Owned<tVArray> TempFileArray(int32_t count, int32_t itemSize, int32_t size,
                             tDataIOManager& manager) {
  auto file = MakeOwned<tTempFileStream>(manager.TempFolder(), kTempArrayPrefix, kTempArrayMode);
  file->SetSize(size);
  return MakeOwned<tVArray>(file.release(), true, 0, count, itemSize);
}
}  // namespace

int32_t amGetMaxVileSize() {
  tDataIOManager* manager = amIOManager();
  return manager != nullptr ? manager->MemShare() : 65536;
}

tVArray::tVArray(tStream* stream, bool ownsStream, int32_t base, int32_t count, int32_t itemSize)
    : tAVArray(stream, ownsStream, base, count, itemSize) {}

// Data of at least the manager's memory share goes to a temporary file at once. The array counts
// all its items from the start, although nothing has been written to them.
Owned<tVArray> tVArray::CreateVA(int32_t count, int32_t itemSize, tDataIOManager& manager) {
  const int32_t size = CheckedSize(count, itemSize);
  if (size < manager.MemShare()) {
    auto memory = MakeOwned<tMemoryStream>();
    try {
      memory->SetSize(size);
      return MakeOwned<tVArray>(memory.release(), true, 0, count, itemSize);
    } catch (const EStreamError&) {
      // Out of memory: the file below takes the data.
    }
  }
  return TempFileArray(count, itemSize, size, manager);
}

Owned<tVArray> tVArray::CreateVA(int32_t itemSize, tDataIOManager& manager) {
  // Called for its check of the item size alone; the array starts empty and grows as items are
  // put.
  CheckedSize(0, itemSize);
  return TempFileArray(0, itemSize, 0, manager);
}

// Gives a second cursor and window over the same stream, which this array keeps owning, so it must
// outlive the copy. The flush makes pending items visible to the copy, and the sort state is taken
// after it because flushing can change it.
Owned<tVArray> tVArray::CreateSharedCopy() {
  FlushBuf();
  auto copy = MakeOwned<tVArray>(stream_, false, base_, count_, itemSize_);
  copy->dataSize_ = dataSize_;
  copy->bufLimit_ = bufLimit_;
  copy->compare_ = compare_;
  copy->sortedCount_ = sortedCount_;
  copy->runLen_ = runLen_;
  return copy;
}

void tVArray::AdjustRef(int16_t mode) {
  winFirstNum_ = winStart_ / itemSize_;
  // A freshly loaded write window has no valid bytes yet, so its capacity is counted instead.
  winItems_ = (mode == kScanWrite ? winLen_ : winValid_) / itemSize_;
}

void tVArray::DoFlushBuf() {
  const int32_t items = winValid_ / itemSize_;
  // A window extends the sorted part if it starts where that part ends and the runs so far have
  // full length. With runs of 2,730 items, flushes of 2,730, 2,730 and 540 give 6,000 sorted
  // items; one more flush finds 6,000 % 2,730 = 540 and drops the sort state. Sorting moves items
  // inside the window, so slot pointers do not survive a flush.
  if (compare_ && items > 0 && winStart_ == sortedCount_ * itemSize_ &&
      (runLen_ == 0 || sortedCount_ % runLen_ == 0)) {
    SortBuf(winMem_, static_cast<uint32_t>(items * itemSize_), static_cast<uint32_t>(itemSize_),
            compare_);
    sortedCount_ += items;
    if (runLen_ == 0) runLen_ = items;
  } else {
    // A write elsewhere, or without a compare method, may break the order, so the array counts as
    // unsorted from here on.
    sortedCount_ = 0;
    runLen_ = 0;
  }
  tAVArray::DoFlushBuf();
}

int32_t tVArray::Room() const {
  if (!winLoaded_ || mode_ != kScanWrite) return 0;
  return (winLen_ - (pos_ - winStart_)) / itemSize_;
}

void* tVArray::PutPacket(int32_t count) {
  if (cur_ == nullptr || mode_ != kScanWrite) EnsureWritable();
  // A packet lies in one window, so the caller has to keep it within the free slots there.
  if (count < 0 || count > Room()) throw EKSCException(kKsBadOperand);
  const int32_t end = pos_ - winStart_ + count * itemSize_;
  // Filling earlier slots again must not cut off the valid data behind them.
  if (end > winValid_) winValid_ = end;
  dirty_ = true;
  pos_ += count * itemSize_;
  curNum_ += count;
  // Lets Count() include the new items before they are flushed.
  CoverWindow();
  // May flush the full window and move on, so the returned slot can lie in another window than the
  // packet.
  EnsureWritable();
  return cur_;
}

void* tVArray::PutNext() { return PutPacket(1); }

void* tVArray::GetNext() {
  if (!EnsureReadable()) return nullptr;
  // Backward, pos_ is the end of the item to deliver, so it moves first: from 30 with items of 10
  // it becomes 20 and item 2 is returned. Forward it moves after the item is taken.
  if (backward_) pos_ -= itemSize_;
  cur_ = winMem_ + (pos_ - winStart_);
  curNum_ = pos_ / itemSize_;
  curNumValid_ = true;
  if (!backward_) pos_ += itemSize_;
  return cur_;
}

void tVArray::SetCompare(const tCompareMethod& method) {
  compare_ = method;
  // Existing runs were ordered by the former method and are of no use to the new one.
  sortedCount_ = 0;
  runLen_ = 0;
}

// Sorts window-sized runs in place, then merges them back and forth with a second array until one
// run covers everything.
void tVArray::Sort() {
  if (!compare_) throw EKSCException(kKsBadOperand);
  FlushBuf();
  if (count_ <= 1 || (sortedCount_ == count_ && runLen_ >= count_)) return;

  const int32_t oldLimit = bufLimit_;
  try {
    const int64_t memLeft = amMemoLeft();
    int32_t limit = bufLimit_;
    // If all the data fits in memory, one window holds it and the merge falls away. Otherwise the
    // remaining memory is used for longer runs when sixteen present runs take less than that;
    // failing this, the old limit stays.
    if (memLeft >= dataSize_) {
      limit = dataSize_;
    } else if (16LL * runLen_ * itemSize_ < memLeft) {
      limit = static_cast<int32_t>(std::min<int64_t>(memLeft, INT32_MAX));
    }
    SetBufLen(limit);
    const int32_t window = WantedWindow();
    // Runs already longer than a window are kept, since cutting them up again would only add merge
    // work.
    if (sortedCount_ != count_ || runLen_ == 0 ||
        static_cast<int64_t>(window) >= static_cast<int64_t>(runLen_) * itemSize_) {
      // Each window, loaded for rewriting, is sorted into a run as it is flushed.
      sortedCount_ = 0;
      // Both must be zero before the loop, or DoFlushBuf would not take the window at position 0
      // as the first run.
      runLen_ = 0;
      for (int32_t pos = 0; pos < dataSize_; pos += window) {
        LoadWindow(kScanRewrite, pos);
        FlushBuf();
      }
    }
    SetBufLen(oldLimit);
  } catch (...) {
    // Set directly, because SetBufLen could flush the window and raise again. The window is
    // dropped unwritten and the runs are forgotten, as some may be half done.
    bufLimit_ = oldLimit;
    ReleaseWindow();
    sortedCount_ = 0;
    runLen_ = 0;
    throw;
  }
  if (runLen_ >= count_) return;

  tDataIOManager* manager = amIOManager();
  if (manager == nullptr) throw EKSCException(kKsNotInitialized);
  Owned<tVArray> second = CreateVA(count_, itemSize_, *manager);
  // Both passes run every time, so the result always ends up in this array.
  while (runLen_ < count_) {
    // A pass multiplies the run length by 16: runs of 2,730 items become 43,680, then 698,880 on
    // the way back. The second array needs no SetCompare, since MergeSorted hands it the compare
    // method of its source.
    second->MergeSorted(*this, kSortFanIn);
    MergeSorted(*second, kSortFanIn);
  }
}

// Replaces the contents of this array with the items of `src`, merging groups of `fanIn` runs into
// longer ones. `src` must be another array, because the output is written from item 0 on.
void tVArray::MergeSorted(tVArray& src, int32_t fanIn) {
  // Merging one run at a time would never lengthen the runs, and the loop in Sort would not end.
  fanIn = std::max(fanIn, 2);
  // Flushing can still sort the last window of `src` and so complete its runs, which are read
  // below.
  src.FlushBuf();
  FreeBuf();
  const int32_t n = src.count_;
  // Without sorted runs every item is a run of its own.
  const int32_t run = src.runLen_ > 0 && src.sortedCount_ == n ? src.runLen_ : 1;
  // Rounded up for a short last run: 6,000 items in runs of 2,730 give 8,729 / 2,730 = 3 runs.
  const int32_t runs = n == 0 ? 0 : static_cast<int32_t>((static_cast<int64_t>(n) + run - 1) / run);
  const tCompareMethod compare = src.compare_;
  // The merged output is in order already: no window may be sorted on flush.
  compare_ = tCompareMethod();
  sortedCount_ = 0;
  runLen_ = 0;

  const int32_t cursors = std::min(fanIn, runs);
  std::vector<Owned<tVArray>> parts;  // the part array: one cursor per run of a group
  parts.reserve(static_cast<size_t>(cursors));
  for (int32_t i = 0; i < cursors; ++i) parts.push_back(src.CreateSharedCopy());
  std::vector<const void*> heads(static_cast<size_t>(cursors));

  StartScan(kScanWrite, 0);
  for (int32_t group = 0; group < runs; group += cursors) {
    // The last group may be smaller: 20 runs with 16 cursors leave 4 for the second group.
    const int32_t active = std::min(cursors, runs - group);
    for (int32_t i = 0; i < cursors; ++i) {
      heads[i] = nullptr;
      if (i >= active) continue;
      const int64_t first = static_cast<int64_t>(group + i) * run;
      // Bounds the cursor to its run; the third of the runs above covers items 5,460 to 6,000, not
      // 8,190.
      const int64_t end = std::min<int64_t>(n, first + run);
      parts[i]->StartScan(kScanRead, static_cast<int32_t>(first),
                          static_cast<int32_t>(end * itemSize_));
      heads[i] = parts[i]->GetNext();
    }
    for (;;) {
      int32_t best = -1;
      for (int32_t i = 0; i < active; ++i) {
        // Strictly less: on equal items the earlier run wins, keeping the merge stable.
        if (heads[i] != nullptr && (best < 0 || compare(heads[i], heads[best]) < 0)) best = i;
      }
      if (best < 0) break;
      PutNext(heads[best]);
      // Advances after the item has been copied, because GetNext may load a new window over the
      // memory the head points to.
      heads[best] = parts[best]->GetNext();
    }
  }
  parts.clear();
  FreeBuf();
  // Set after the final flush, which clears the sort state while compare_ is empty. The size is
  // assigned, not grown, because this array may have held more items before.
  dataSize_ = n * itemSize_;
  count_ = n;
  compare_ = compare;
  sortedCount_ = n;
  // Runs of 2,730 merged 16 at a time would be 43,680 long; with 6,000 items this is capped to
  // 6,000, a single run.
  runLen_ = static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(run) * fanIn));
}

// Returns how many bytes of whole items can be used before `end`, 0 when there are none. It
// replaces the current window, so item pointers taken earlier no longer hold.
int32_t tVArray::ReadWindowAt(int32_t pos, int32_t end) {
  LoadWindow(kScanRead, pos);
  const int32_t bytes = std::min(winValid_, end - pos);
  return bytes - bytes % itemSize_;
}

int16_t tVArray::FindValue(const void* key, bool wantFirst, int32_t& endPos, int32_t& startPos,
                           bool wantEnd) {
  return FindValue(key, compare_, wantFirst, endPos, startPos, wantEnd);
}

// Walks the windows in order from startPos and searches inside the first one whose last item is
// not below the key. The items must ascend under `compare`; between windows this is checked, and a
// break ends the search with kKsSortOrderBroken.
int16_t tVArray::FindValue(const void* key, const tCompareMethod& compare, bool wantFirst,
                           int32_t& endPos, int32_t& startPos, bool wantEnd) {
  if (!compare) throw EKSCException(kKsBadOperand);
  FlushBuf();
  const int32_t end = std::min(endPos, dataSize_);
  // A position before the array's start would read before the stream's data.
  int32_t pos = std::max(startPos, 0);
  std::vector<char> prevLast;  // the last item of the window before
  while (pos < end) {
    int32_t bytes = ReadWindowAt(pos, end);
    if (bytes <= 0) break;
    const char* w = winMem_ + (pos - winStart_);
    if (!prevLast.empty() && compare(w, prevLast.data()) < 0) return kKsSortOrderBroken;
    const char* last = w + bytes - itemSize_;
    // An equal last item stops the walk too, so the first of several equal items is in this
    // window. The last item is copied because the next load may overwrite it.
    if (compare(key, last) > 0) {
      prevLast.assign(last, last + itemSize_);
      pos += bytes;
      continue;
    }
    const void* lo = nullptr;
    const void* hi = nullptr;
    const int r = BufSearch(key, static_cast<uint32_t>(itemSize_), w, static_cast<uint32_t>(bytes),
                            compare, &lo, &hi);
    const int32_t loPos = pos + static_cast<int32_t>(static_cast<const char*>(lo) - w);
    const int32_t hiPos = pos + static_cast<int32_t>(static_cast<const char*>(hi) - w);
    if (r == kBufBelowAll) {
      if (wantFirst) startPos = pos;
      // Below this window but above the one before is a gap between items: with windows 1..5 and
      // 8..12, key 6 gives kBufBetween and startPos at 8.
      return prevLast.empty() ? kBufBelowAll : kBufBetween;
    }
    if (r == kBufBetween) {
      if (wantFirst) startPos = hiPos;
      return kBufBetween;
    }
    // Found (the key is not above the window's last item).
    if (wantFirst) startPos = loPos;
    if (wantEnd) {
      int32_t after = hiPos;
      // A run of equal keys that reaches the window's end may go on in the next.
      while (after == pos + bytes && after < end) {
        pos = after;
        bytes = ReadWindowAt(pos, end);
        if (bytes <= 0) break;
        w = winMem_ + (pos - winStart_);
        const int next = BufSearch(key, static_cast<uint32_t>(itemSize_), w,
                                   static_cast<uint32_t>(bytes), compare, &lo, &hi);
        // The next window starts above the key, so the equal items ended exactly at the boundary
        // and `after` stands.
        if (next == kBufBelowAll) break;
        // The window before ended with an equal item, so this one must start with an equal item as
        // well; a smaller item in front means the order is broken.
        if (next != kBufFound || lo != w) return kKsSortOrderBroken;
        after = pos + static_cast<int32_t>(static_cast<const char*>(hi) - w);
      }
      endPos = after;
    }
    return kBufFound;
  }
  // Every item searched is below the key, so startPos moves to the end of the range. A start
  // already past that end is kept, and an empty range also ends here.
  if (wantFirst) startPos = std::max(pos, startPos);
  return kBufAboveAll;
}
