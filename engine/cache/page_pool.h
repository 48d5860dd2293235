// tPagePool: the bookkeeping of a paged pool (layout in page_pool_format.h)
// seen through its mapped areas: page lookup in the sorted slot index, the
// byte clock with decaying weights, object descriptors, page-out, eviction
// and growth.
//
// A tPagePool lives only while its pool's lock is held. Addresses it hands
// out stay valid until the next call that may resize the areas (SetUp,
// AddObject, PageOut, Evict).
#pragma once

#include <cstdint>
#include <vector>

class tCacheResource;

class tPagePool {
 public:
  // `pool` must be locked by the caller for the lifetime of this object.
  // Makes the views cover what the header describes (another process may have
  // grown the pool). Raises what resizing raises.
  explicit tPagePool(tCacheResource& pool);
  tPagePool(const tPagePool&) = delete;
  tPagePool& operator=(const tPagePool&) = delete;

  // False for a fresh pool (area too small for 32 slots and 1 descriptor, or
  // no slots).
  bool IsSetUp() const;
  // Sets a fresh pool up: reserves room for PoolKB/4 slots, then 32 slots,
  // all free, and no descriptors.
  void SetUp();

  int32_t Slots() const { return Get(kSlots); }
  int32_t FreeSlots() const { return Get(kFree); }
  int32_t UsedSlots() const { return Get(kUsed); }
  int32_t Clock() const { return Get(kClock); }
  int32_t Hits() const { return Get(kHits); }
  int32_t Misses() const { return Get(kMisses); }
  int32_t Objects() const { return Get(kObjects); }

  // The weight `weight` stored at clock `clock`, decayed to the current clock.
  double Decayed(int32_t weight, int32_t clock) const;
  // clock += count; a clock that passes 2^31 - 1 is moved back by 2^30 and
  // every stored clock with it. Clocks that would go below 0 (uses more than
  // 2^30 bytes ago, whose weights have decayed to nothing) become 0.
  void IncTime(int32_t count);
  // Counts a hit or a miss; when either counter reached 2^31 - 1 both are
  // halved first.
  void CountAccess(bool hit);

  // The descriptor of object `number`, or nullptr.
  char* FindObject(int32_t number);
  // Adds a descriptor for `number` (size, skip threshold, current clock,
  // weight 0) in number order; an object that has one keeps it and takes the
  // larger size. Grows the allocation area.
  void AddObject(int32_t number, int32_t size, int32_t skip);
  // Decayed weight + 1000, current clock, size := max(size, objectSize).
  void UpDateObjStat(char* descriptor, int32_t objectSize);
  // Removes the descriptor of `number` and frees all its page slots (their
  // entries cleared).
  void RemoveObject(int32_t number);

  // Binary search of (number, page) in the used part of the slot index:
  // the position of the match, or where it would be inserted.
  int32_t FindPos(int32_t number, int32_t page, bool& found);
  // Slot `slot` holds page `page` of object `number`. Since the entry of a
  // slot is cleared whenever the slot becomes free, this tells a used slot
  // without a search (a remembered slot may have been reused meanwhile).
  bool Holds(int32_t slot, int32_t number, int32_t page) const;
  // The slot at position `pos` of the slot index, and of the age list.
  int32_t Index(int32_t pos) const;
  int32_t Age(int32_t pos) const;
  char* Entry(int32_t slot) const;
  char* SlotData(int32_t slot) const;
  // Decayed weight + 1000 and the current clock for a used page.
  void UpDateStatistics(char* entry);

  // Offers `valid` bytes (1..4096) of page `page` of object `number` from
  // `data`, while pagesToCache > 0. Evicts when no slot is free; when the
  // free slots are still fewer than pagesToCache, caching stops for the read
  // (pagesToCache := 0). A page that is cached already is left as it is.
  // `at` is where an earlier search put the page in the slot index (-1:
  // none); it is used when it is still right, which saves a search.
  void PageOut(int32_t number, int32_t page, int32_t valid, const void* data, int32_t& pagesToCache,
               int32_t at = -1);
  // Makes room for k pages: grows the pool while it may, else frees the
  // least used pages (at least 5% of the used ones), recomputing the
  // objects' skip thresholds first when the hit ratio is 0.7 or less.
  void Evict(int32_t k);

 private:
  enum Field { kSlots, kFree, kUsed, kIndexBytes, kClock, kHits, kMisses, kObjects };
  int32_t Get(Field f) const;
  void Set(Field f, int32_t v);
  int32_t PoolKB() const;
  char* Alloc() const;
  void SetIndex(int32_t pos, int32_t slot);
  void SetAge(int32_t pos, int32_t slot);
  char* Descriptor(int32_t i) const;
  int32_t FindObjectPos(int32_t number, bool& found) const;
  // Position `at` of the slot index is where (number, page) belongs: the
  // used entry before it sorts before the key and the one at it does not.
  // found: the entry at `at` is the page.
  bool Brackets(int32_t at, int32_t number, int32_t page, bool& found) const;
  void Grow(int32_t newSlots);
  void RecomputeSkips();
  // Takes the marked slots out of use: the slot index keeps the others in
  // order and puts the marked ones first among the free; the age list keeps
  // the others in order.
  void Release(const std::vector<char>& marked, int32_t count);

  tCacheResource& pool_;
};
