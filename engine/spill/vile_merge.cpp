// The k-way merge of sorted parts of a spill file (ammergevileparts).
//
// A memory set's parts are read in place. A file set's parts are read
// through slices: the first half of the parts (at least one) through slices
// of the caller's buffer, the others through slices of the set's window;
// each slice holds whole items. The rest of the caller's buffer (all of it
// for a memory set) collects the output for the destination.
#include <algorithm>
#include <vector>

#include "engine/base/context.h"
#include "engine/base/utils.h"
#include "engine/io/am_files.h"
#include "engine/spill/vile.h"

namespace {

// Parts merged at once never exceed this.
constexpr int64_t kMostParts = 8;
constexpr int32_t kSliceUnit = 8192;

struct Part {
  int64_t next = 0;  // the next byte of the part not yet in the slice
  int64_t end = 0;
  char* slice = nullptr;  // nullptr: read in place (memory set)
  int32_t capacity = 0;
  int32_t have = 0;
  int32_t at = 0;
  const char* head = nullptr;  // the part's current item, nullptr when exhausted
};

int32_t Whole(int64_t bytes, int32_t itemSize) {
  return static_cast<int32_t>(bytes - bytes % itemSize);
}

// Moves `p` to its next item; 0 or -1.
int32_t Advance(Part& p, const VILE& src, int32_t itemSize) {
  if (p.slice == nullptr) {
    p.head = p.next < p.end ? src.Data + p.next : nullptr;
    p.next += itemSize;
    return 0;
  }
  if (p.at >= p.have) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(p.capacity, p.end - p.next));
    if (n <= 0) {
      p.head = nullptr;
      return 0;
    }
    if (amReadFile(src.File, static_cast<int32_t>(p.next), p.slice, n) != kKsOk) return kKsIOError;
    p.next += n;
    p.have = n;
    p.at = 0;
  }
  p.head = p.slice + p.at;
  p.at += itemSize;
  return 0;
}

}  // namespace

int32_t ammergevileparts(void* buf, VILE& src, int32_t start, const tCmpMethod& compare,
                         int32_t partBytes, int32_t bufBytes, VILE& dest) {
  const int32_t itemSize = src.ItemSize;
  if (itemSize <= 0 || buf == nullptr) return kKsEmptyDataArray;
  partBytes = Whole(std::max(partBytes, 0), itemSize);
  if (partBytes == 0) return kKsEmptyDataArray;
  if (start < 0 || start >= src.Size) return 0;
  const bool inFile = (src.Flags & kVileStorageMask) == kVileInFile;

  // Parts at once: bounded by the window (twice for a file set, whose first
  // parts read into the caller's buffer), by kMostParts, and by about the
  // square root of a middling number of parts, so that passes stay even.
  const int32_t unit = itemSize > kSliceUnit ? itemSize : Whole(kSliceUnit, itemSize);
  const int64_t c = std::max(1, src.WinSize / unit);
  const int64_t limit = inFile ? 2 * c : c;
  const int64_t parts = (static_cast<int64_t>(src.Size) + partBytes - 1) / partBytes;
  const int64_t reduced =
      parts >= 9 && parts <= 63 ? amSqrt(static_cast<int32_t>(parts)) + 1 : parts;
  int64_t n = std::min({limit, kMostParts, reduced});
  if (parts > 1) n = std::max<int64_t>(n, 2);
  const int64_t left = (static_cast<int64_t>(src.Size) - start + partBytes - 1) / partBytes;
  n = std::max<int64_t>(1, std::min(n, left));

  char* const out = static_cast<char*>(buf);
  int32_t outCapacity = Whole(std::max(bufBytes, 0), itemSize);
  std::vector<Part> part(static_cast<size_t>(n));
  if (inFile) {
    const int64_t inBuf = std::max<int64_t>(1, n / 2);
    const int64_t inWin = n - inBuf;
    const int32_t bufSlice = Whole(bufBytes / (inBuf + 1), itemSize);
    const int32_t winSlice = inWin > 0 ? Whole(src.WinSize / inWin, itemSize) : itemSize;
    if (bufSlice < itemSize || winSlice < itemSize || (inWin > 0 && src.Win == nullptr))
      return kKsNoWorkMemory;
    for (int64_t i = 0; i < n; ++i) {
      Part& p = part[static_cast<size_t>(i)];
      p.slice = i < inBuf ? out + bufSlice * (i + 1) : src.Win + winSlice * (i - inBuf);
      p.capacity = i < inBuf ? bufSlice : winSlice;
    }
    outCapacity = bufSlice;
  }
  if (outCapacity < itemSize) return kKsNoWorkMemory;
  for (int64_t i = 0; i < n; ++i) {
    Part& p = part[static_cast<size_t>(i)];
    p.next = start + i * partBytes;
    p.end = std::min<int64_t>(p.next + partBytes, src.Size);
    if (Advance(p, src, itemSize) != 0) return kKsIOError;
  }

  int32_t filled = 0;
  int32_t itemsOut = 0;
  auto flush = [&]() -> int32_t {
    int32_t written = 0;
    const int32_t status = amWriteVile(dest, out, filled, nullptr, &written);
    if (status < 0) return status;
    if (written != filled) return kKsVileOverflow;
    itemsOut += filled / itemSize;
    filled = 0;
    amDrawPI(itemsOut);
    return 0;
  };
  for (;;) {
    Part* best = nullptr;
    for (Part& p : part) {
      // Strictly less: on equal items the earlier part wins.
      if (p.head != nullptr && (best == nullptr || compare(p.head, best->head) < 0)) best = &p;
    }
    if (best == nullptr) break;
    std::copy_n(best->head, itemSize, out + filled);
    filled += itemSize;
    if (filled + itemSize > outCapacity) {
      if (const int32_t status = flush(); status != 0) return status;
    }
    if (Advance(*best, src, itemSize) != 0) return kKsIOError;
  }
  if (filled > 0) {
    if (const int32_t status = flush(); status != 0) return status;
  }
  return static_cast<int32_t>(std::min<int64_t>(n * partBytes, src.Size - start));
}
