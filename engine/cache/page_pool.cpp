// tPagePool: lookups, statistics, page-out, eviction and growth of a paged
// pool.
#include "engine/cache/page_pool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/cache/crash_point.h"
#include "engine/cache/dictionary.h"
#include "engine/cache/page_pool_format.h"
#include "engine/cache/pool.h"
#include "platform/rtl/coding.h"

namespace {

// Runs a pool of fixed-size pages that several processes share in mapped memory. Two lists of slot
// numbers steer it: the slot index, sorted for binary search, and the age list, ordered for
// eviction; in both, the first UsedSlots positions are in use and the rest are free. PageOut takes
// the first free slot and calls Evict when there is none; Evict grows the pool or drops the pages
// with the least decayed weight through Release. Positions and pointers hold only until the next
// change of the pool.
int32_t Get32(const char* p) { return static_cast<int32_t>(DecodeFixed32(p)); }
void Put32(char* p, int32_t v) { EncodeFixed32(p, static_cast<uint32_t>(v)); }

constexpr int64_t kClockShift = int64_t{1} << 30;

// The address field holds page start + valid bytes - 1, so a page at 8192 with 100 valid bytes is
// stored as 8291. The - 1 keeps a full page's value from running into the next page.
int32_t PageOf(const char* entry) { return Get32(entry + kEntryAddressOffset) & ~kPageValidMask; }

uint32_t Bytes(int64_t n) { return static_cast<uint32_t>(std::min<int64_t>(n, UINT32_MAX)); }

}  // namespace

tPagePool::tPagePool(tCacheResource& pool) : pool_(pool) {
  const int32_t n = Slots();
  if (n > 0) {
    pool_.CoverAlloc(Bytes(TotalRefSize(n, Objects())));
    pool_.CoverResource(Bytes(int64_t{n} * kPageSize));
  }
}

char* tPagePool::Alloc() const { return pool_.AllocAddr(); }

int32_t tPagePool::Get(Field f) const { return Get32(Alloc() + 4 * f); }
void tPagePool::Set(Field f, int32_t v) { Put32(Alloc() + 4 * f, v); }

int32_t tPagePool::PoolKB() const { return pool_.Dictionary().PoolKB(); }

// Array offsets depend on Slots(), so Index, Age and Descriptor read the right place only while
// kSlots matches where the arrays lie.
int32_t tPagePool::Index(int32_t pos) const {
  return Get32(Alloc() + SlotIndexOffset(Slots()) + 4 * pos);
}
void tPagePool::SetIndex(int32_t pos, int32_t slot) {
  Put32(Alloc() + SlotIndexOffset(Slots()) + 4 * pos, slot);
}
int32_t tPagePool::Age(int32_t pos) const {
  return Get32(Alloc() + AgeListOffset(Slots()) + 4 * pos);
}
void tPagePool::SetAge(int32_t pos, int32_t slot) {
  Put32(Alloc() + AgeListOffset(Slots()) + 4 * pos, slot);
}
char* tPagePool::Entry(int32_t slot) const {
  return Alloc() + kPoolEntriesOffset + kPageEntrySize * slot;
}
char* tPagePool::SlotData(int32_t slot) const {
  return pool_.DataAddr() + int64_t{kPageSize} * slot;
}
char* tPagePool::Descriptor(int32_t i) const {
  return Alloc() + DescriptorsOffset(Slots()) + kObjDescriptorSize * i;
}

bool tPagePool::IsSetUp() const {
  return pool_.AllocSize() >= TotalRefSize(kInitialSlots, 1) && Slots() != 0;
}

void tPagePool::SetUp() {
  const int64_t kb = std::max(PoolKB(), 0);
  // One slot per 4 KB and room for 4096 objects: 8192 KB reserves references for 2048 slots and
  // 8388608 data bytes. With 0 or less nothing is reserved.
  if (kb > 0) {
    pool_.ReserveAlloc(Bytes(TotalRefSize(kb / 4, 4096)));
    pool_.ReserveResource(Bytes(kb * 1024));
  }
  const uint32_t size = Bytes(TotalRefSize(kInitialSlots, 1));
  pool_.SetAllocSize(size);
  std::memset(Alloc(), 0, size);
  Set(kSlots, kInitialSlots);
  Set(kFree, kInitialSlots);
  for (int32_t i = 0; i < kInitialSlots; ++i) {
    SetIndex(i, i);
    SetAge(i, i);
  }
  pool_.SetResourceSize(kInitialSlots * kPageSize);
}

double tPagePool::Decayed(int32_t weight, int32_t clock) const {
  return weight * std::exp(-static_cast<double>(int64_t{Clock()} - clock) * kDecay);
}

namespace {

// trunc(decayed weight) + one use, kept within int32.
int32_t UsedWeight(double decayed) {
  return static_cast<int32_t>(std::min<double>(std::trunc(decayed), INT32_MAX - kUseWeight)) +
         kUseWeight;
}

// Moves a stored clock back by 2^30. One that would become negative is set to
// 0 with its weight decayed to that point, plus one use.
void Rebase(char* clockField, char* weightField) {
  const int32_t t = Get32(clockField);
  // The pool clock moves back by the same amount, so the distance to it, and with it the decay, is
  // unchanged.
  if (t > kClockShift) {
    Put32(clockField, static_cast<int32_t>(t - kClockShift));
    return;
  }
  const double w = Get32(weightField) * std::exp(-static_cast<double>(kClockShift - t) * kDecay);
  Put32(weightField, UsedWeight(w));
  Put32(clockField, 0);
}

}  // namespace

void tPagePool::IncTime(int32_t count) {
  int64_t clock = int64_t{Clock()} + count;
  // From 2147483647 a count of 1 gives 2147483648, which one round brings to 1073741824. The
  // clocks of used slots and objects move in the same round, or ages would be measured from a
  // different origin.
  while (clock > INT32_MAX) {
    clock -= kClockShift;
    for (int32_t i = 0; i < UsedSlots(); ++i) {
      char* e = Entry(Index(i));
      Rebase(e + kEntryClockOffset, e + kEntryWeightOffset);
    }
    for (int32_t i = 0; i < Objects(); ++i) {
      char* d = Descriptor(i);
      Rebase(d + kObjClockOffset, d + kObjWeightOffset);
    }
  }
  Set(kClock, static_cast<int32_t>(clock));
}

void tPagePool::CountAccess(bool hit) {
  // Both are halved together so that the hit rate Evict reads is nearly kept: 2147483647 and 100
  // become 1073741823 and 50.
  if (Hits() == INT32_MAX || Misses() == INT32_MAX) {
    Set(kHits, Hits() / 2);
    Set(kMisses, Misses() / 2);
  }
  if (hit) {
    Set(kHits, Hits() + 1);
  } else {
    Set(kMisses, Misses() + 1);
  }
}

// Descriptors ascend by object number. An absent number yields its insertion position: among 3, 7
// and 9, number 8 gives 2.
int32_t tPagePool::FindObjectPos(int32_t number, bool& found) const {
  int32_t lo = 0;
  int32_t hi = Objects();
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (Get32(Descriptor(mid) + kObjNumberOffset) < number) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  found = lo < Objects() && Get32(Descriptor(lo) + kObjNumberOffset) == number;
  return lo;
}

char* tPagePool::FindObject(int32_t number) {
  bool found = false;
  const int32_t pos = FindObjectPos(number, found);
  return found ? Descriptor(pos) : nullptr;
}

void tPagePool::AddObject(int32_t number, int32_t size, int32_t skip) {
  bool found = false;
  const int32_t pos = FindObjectPos(number, found);
  if (found) {
    // Another image of the object (here or in another process) keeps the one
    // descriptor, which the last user's RemoveObject removes.
    char* d = Descriptor(pos);
    Put32(d + kObjSizeOffset, std::max(Get32(d + kObjSizeOffset), size));
    return;
  }
  const int32_t m = Objects();
  pool_.CoverAlloc(Bytes(TotalRefSize(Slots(), m + 1)));
  std::memmove(Descriptor(pos + 1), Descriptor(pos), kObjDescriptorSize * (m - pos));
  char* d = Descriptor(pos);
  Put32(d + kObjNumberOffset, number);
  Put32(d + kObjSizeOffset, size);
  Put32(d + kObjSkipOffset, skip);
  Put32(d + kObjClockOffset, Clock());
  Put32(d + kObjWeightOffset, 0);
  Set(kObjects, m + 1);
}

void tPagePool::UpDateObjStat(char* descriptor, int32_t objectSize) {
  // The weight goes first, as Decayed still needs the old clock; with the new one nothing would
  // decay.
  Put32(descriptor + kObjWeightOffset, UsedWeight(Decayed(Get32(descriptor + kObjWeightOffset),
                                                          Get32(descriptor + kObjClockOffset))));
  Put32(descriptor + kObjClockOffset, Clock());
  Put32(descriptor + kObjSizeOffset, std::max(Get32(descriptor + kObjSizeOffset), objectSize));
}

void tPagePool::UpDateStatistics(char* entry) {
  Put32(entry + kEntryWeightOffset,
        UsedWeight(Decayed(Get32(entry + kEntryWeightOffset), Get32(entry + kEntryClockOffset))));
  Put32(entry + kEntryClockOffset, Clock());
}

// Checks a remembered slot, which may have been evicted or refilled since. Resource numbers are
// positive, so a cleared entry does not match.
bool tPagePool::Holds(int32_t slot, int32_t number, int32_t page) const {
  if (slot < 0 || slot >= Slots()) return false;
  const char* e = Entry(slot);
  return Get32(e + kEntryObjectOffset) == number && PageOf(e) == page;
}

namespace {

// Order of the slot index: descending object number, then descending page.
bool SortsBefore(const char* entry, int32_t number, int32_t page) {
  const int32_t num = Get32(entry + kEntryObjectOffset);
  return num > number || (num == number && PageOf(entry) > page);
}

bool IsPage(const char* entry, int32_t number, int32_t page) {
  return Get32(entry + kEntryObjectOffset) == number && PageOf(entry) == page;
}

}  // namespace

// A lower-bound search in descending order: with (9, 8192), (9, 0) and (4, 4096) stored, looking
// for (9, 4096) gives position 1, not found. Page INT32_MAX lands on the object's first entry.
int32_t tPagePool::FindPos(int32_t number, int32_t page, bool& found) {
  const char* index = Alloc() + SlotIndexOffset(Slots());
  const char* entries = Alloc() + kPoolEntriesOffset;
  const auto entryAt = [&](int32_t pos) {
    return entries + kPageEntrySize * Get32(index + 4 * pos);
  };
  const int32_t used = UsedSlots();
  int32_t lo = 0;
  int32_t hi = used;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (SortsBefore(entryAt(mid), number, page)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  found = lo < used && IsPage(entryAt(lo), number, page);
  return lo;
}

// Tests a suggested position against its two neighbours instead of searching: the entry before
// must sort earlier and the one at it must not. found has meaning only when the result is true.
bool tPagePool::Brackets(int32_t at, int32_t number, int32_t page, bool& found) const {
  const int32_t used = UsedSlots();
  if (at < 0 || at > used) return false;
  if (at > 0 && !SortsBefore(Entry(Index(at - 1)), number, page)) return false;
  found = at < used && IsPage(Entry(Index(at)), number, page);
  return at == used || found || !SortsBefore(Entry(Index(at)), number, page);
}

void tPagePool::Release(const std::vector<char>& marked, int32_t count) {
  const int32_t used = UsedSlots();
  const int32_t n = Slots();
  std::vector<int32_t> kept;
  std::vector<int32_t> gone;
  kept.reserve(used);
  // A stable split keeps the index sorted and turns the marked slots into free ones: 5, 2, 7, 1
  // with 2 and 1 marked becomes 5, 7, 2, 1. count must be the number of marked slots in use.
  for (int32_t i = 0; i < used; ++i) (marked[Index(i)] ? gone : kept).push_back(Index(i));
  for (size_t i = 0; i < kept.size(); ++i) SetIndex(static_cast<int32_t>(i), kept[i]);
  for (size_t i = 0; i < gone.size(); ++i) SetIndex(static_cast<int32_t>(kept.size() + i), gone[i]);
  CacheStep();
  kept.clear();
  for (int32_t i = 0; i < used; ++i) {
    if (!marked[Age(i)]) kept.push_back(Age(i));
  }
  for (size_t i = 0; i < kept.size(); ++i) SetAge(static_cast<int32_t>(i), kept[i]);
  for (size_t i = 0; i < gone.size(); ++i) SetAge(static_cast<int32_t>(kept.size() + i), gone[i]);
  CacheStep();
  Set(kFree, std::min(n, FreeSlots() + count));
  CacheStep();
  Set(kUsed, used - count);
  Set(kIndexBytes, (used - count) * 4);
}

void tPagePool::RemoveObject(int32_t number) {
  bool found = false;
  const int32_t pos = FindObjectPos(number, found);
  if (found) {
    const int32_t m = Objects();
    std::memmove(Descriptor(pos), Descriptor(pos + 1), kObjDescriptorSize * (m - pos - 1));
    CacheStep();
    Set(kObjects, m - 1);
  }
  if (Slots() == 0) return;
  std::vector<char> marked(Slots(), 0);
  int32_t count = 0;
  // An object's pages are neighbours in the index, so the scan starts at its highest page and ends
  // at the first other number.
  for (int32_t i = FindPos(number, INT32_MAX, found); i < UsedSlots(); ++i) {
    const int32_t slot = Index(i);
    if (Get32(Entry(slot) + kEntryObjectOffset) != number) break;
    marked[slot] = 1;
    ++count;
  }
  // Cleared, as eviction clears them: a free slot never holds a page entry.
  for (int32_t slot = 0; slot < Slots(); ++slot) {
    if (marked[slot]) std::memset(Entry(slot), 0, kPageEntrySize);
  }
  CacheStep();
  if (count > 0) Release(marked, count);
}

// pagesToCache counts the pages the caller still wants stored. It drops by one per stored page,
// stays as it is when the page is already there, and becomes 0 when room for the whole rest cannot
// be made.
void tPagePool::PageOut(int32_t number, int32_t page, int32_t valid, const void* data,
                        int32_t& pagesToCache, int32_t at) {
  if (pagesToCache <= 0 || valid <= 0) return;
  if (FreeSlots() == 0) {
    Evict(pagesToCache);
    if (FreeSlots() < pagesToCache) {
      pagesToCache = 0;
      return;
    }
  }
  bool found = false;
  const int32_t pos = Brackets(at, number, page, found) ? at : FindPos(number, page, found);
  if (found) return;  // another process was faster
  const int32_t used = UsedSlots();
  // The first free position. The shift below overwrites it, so the slot is read beforehand: with 3
  // used and pos 1, positions 1 and 2 move to 2 and 3.
  const int32_t slot = Index(used);
  SetAge(used, slot);
  CacheStep();
  std::memcpy(SlotData(slot), data, std::min(valid, kPageSize));
  CacheStep();
  std::memmove(Alloc() + SlotIndexOffset(Slots()) + 4 * (pos + 1),
               Alloc() + SlotIndexOffset(Slots()) + 4 * pos, 4 * (used - pos));
  CacheStep();
  SetIndex(pos, slot);
  CacheStep();
  char* e = Entry(slot);
  Put32(e + kEntryObjectOffset, number);
  CacheStep();
  Put32(e + kEntryAddressOffset, page + std::min(valid, kPageSize) - 1);
  Put32(e + kEntryClockOffset, Clock());
  Put32(e + kEntryWeightOffset, kUseWeight);
  CacheStep();
  Set(kFree, FreeSlots() - 1);
  CacheStep();
  Set(kUsed, used + 1);
  CacheStep();
  Set(kIndexBytes, (used + 1) * 4);
  --pagesToCache;
}

void tPagePool::Grow(int32_t newSlots) {
  const int32_t n = Slots();
  const int32_t m = Objects();
  pool_.CoverAlloc(Bytes(TotalRefSize(newSlots, m)));
  pool_.CoverResource(Bytes(int64_t{newSlots} * kPageSize));
  char* a = Alloc();
  // Highest array first: each moves up into room the one above has left.
  std::memmove(a + DescriptorsOffset(newSlots), a + DescriptorsOffset(n), kObjDescriptorSize * m);
  CacheStep();
  std::memmove(a + AgeListOffset(newSlots), a + AgeListOffset(n), 4 * n);
  CacheStep();
  std::memmove(a + SlotIndexOffset(newSlots), a + SlotIndexOffset(n), 4 * n);
  CacheStep();
  std::memset(Entry(n), 0, kPageEntrySize * (newSlots - n + 1));
  CacheStep();
  // Switches Index, Age and Descriptor to the moved arrays, so it comes after the moves and before
  // the loop that writes the new positions.
  Set(kSlots, newSlots);
  CacheStep();
  for (int32_t s = n; s < newSlots; ++s) {
    SetIndex(s, s);
    SetAge(s, s);
  }
  CacheStep();
  Set(kFree, newSlots - UsedSlots());
}

void tPagePool::RecomputeSkips() {
  const int32_t m = Objects();
  std::vector<double> weight(m);
  for (int32_t i = 0; i < m; ++i) {
    const char* d = Descriptor(i);
    weight[i] = Decayed(Get32(d + kObjWeightOffset), Get32(d + kObjClockOffset));
  }
  std::vector<int32_t> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t x, int32_t y) { return weight[x] < weight[y]; });
  // A budget of five times the slots, handed out from the least used object:
  // the first that does not fit is cached from where its share ends, and
  // every later one not at all.
  int64_t rest = int64_t{5} * Slots();
  const int64_t reserve = int64_t{std::max(PoolKB(), 0)} * 1024;
  for (const int32_t i : order) {
    char* d = Descriptor(i);
    const int64_t size = Get32(d + kObjSizeOffset);
    const int64_t pages = (size + kPageSize - 1) / kPageSize;
    int64_t skip = 0;
    // With 100 slots the budget is 500 pages: an object of 200 leaves 300, and a next one of 400
    // gets a skip of its size less 300 pages. One that fits exactly gets 0 here but uses the
    // budget up.
    if (pages < rest) {
      rest -= pages;
    } else {
      skip = std::max<int64_t>(0, size - rest * kPageSize);
      rest = 0;
    }
    // No more than the reserve may be cached of one object; with PoolKB 0 the skip is the whole
    // size.
    skip = std::max(skip, size - reserve);
    Put32(d + kObjSkipOffset, static_cast<int32_t>(skip));
  }
}

void tPagePool::Evict(int32_t k) {
  const int32_t used = UsedSlots();
  // Growth is tried before eviction while the limit of PoolKB / 4 slots leaves more than one step.
  // As k exceeds the free slots, the new count is above the present one.
  if (k > FreeSlots() && PoolKB() / 4 - used > std::max(k, kInitialSlots)) {
    Grow(used + std::max(k, kInitialSlots));
  }
  // A request above the slot count cannot be met even by emptying the pool, so nothing is dropped
  // for it.
  if (k > Slots() || FreeSlots() > k) return;
  const int32_t toFree = k - FreeSlots();
  const int64_t accesses = int64_t{Hits()} + Misses();
  if (accesses > 0 && static_cast<double>(Hits()) / accesses <= 0.7) RecomputeSkips();
  // At least 5% at once, so that eviction runs rarely.
  const int32_t count =
      std::min(std::max(static_cast<int32_t>(std::trunc(used * 0.05)), toFree), used);
  // With 1000 used, a shortage of 10 drops 50 pages and a shortage of 80 drops 80.
  if (count <= 0) return;
  std::vector<int32_t> ages(used);
  std::vector<double> weight(Slots(), 0.0);
  for (int32_t i = 0; i < used; ++i) {
    ages[i] = Age(i);
    const char* e = Entry(ages[i]);
    weight[ages[i]] = Decayed(Get32(e + kEntryWeightOffset), Get32(e + kEntryClockOffset));
  }
  // Pages of equal weight keep their list order, and PageOut appends, so the one listed earlier
  // goes first.
  std::stable_sort(ages.begin(), ages.end(),
                   [&](int32_t x, int32_t y) { return weight[x] < weight[y]; });
  for (int32_t i = 0; i < used; ++i) SetAge(i, ages[i]);
  std::vector<char> marked(Slots(), 0);
  for (int32_t i = 0; i < count; ++i) {
    marked[ages[i]] = 1;
    std::memset(Entry(ages[i]), 0, kPageEntrySize);
  }
  // Release works from the marks and the two lists alone, so the entries can be cleared before it
  // runs.
  Release(marked, count);
}
