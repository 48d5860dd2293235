// tIndexDS: the data stream over one index of the associator
// (table_index.h). LabelSeek finds the window of entries for a key in the
// label mode (kLabelEqual: the entries equal to the key; kLabelFrom: from the
// key upwards; kLabelBelow: below the key; kLabelUpTo: up to and with the
// key; nullptr: all), StartScan makes
// the window's first entry current and GetNext delivers the following ones,
// in key order or, descending, in reverse order.
//
// A search reads the reference array once per stream, then only the
// segments where the key can lie. Keys sought in ascending order continue
// from where the previous search ended. The order of the keys around every
// place a search finds is checked: keys out of order give -15.
//
// Each entry is delivered as the item layout asks: the key (K bytes), then
// the 3-byte record number, then the record number as an int32, each when
// wanted. Filters mark the entries of a block that pass; only those are
// delivered.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/compare_method.h"
#include "engine/bitset/data_streams.h"
#include "engine/tables/table_index.h"
#include "platform/rtl/delegate.h"

// Output item layout switches.
inline constexpr uint8_t kIdxKey = 1;
inline constexpr uint8_t kIdxNum3 = 2;
inline constexpr uint8_t kIdxNum32 = 4;

// Marks in `bits` (bit i of word i div 32, all clear on entry) which of the
// `count` items of `itemSize` bytes at `items` pass.
using tIdxFilter =
    Delegate<void(const char* items, int32_t count, int32_t itemSize, uint32_t* bits)>;

class tIndexDS : public tADS {
  KALO_CLASS(tIndexDS, tADS)
 public:
  // `index` must outlive the stream; its table stays active (pinned)
  // between a seek and the end of its scan. The reference array comes from
  // the shared cache during each search when the cache holds it, else from
  // the stream's own copy, read once.
  tIndexDS(tTableIndex& index, uint8_t layout, bool descending);
  ~tIndexDS() override;

  // Positions the window (see above). False when the window is empty or the
  // search failed; Result() is then 3 or the status (-15 keys out of order,
  // -33 no index data, -1 and the file statuses).
  bool LabelSeek(const void* key) override;
  void StartScan() override;
  const void* GetNext() override;

  // A filter over the keys and one over the 3-byte record numbers; an empty
  // delegate removes it.
  void SetKeyFilter(tIdxFilter filter) { keyFilter_ = filter; }
  void SetNumFilter(tIdxFilter filter) { numFilter_ = filter; }

  // The window [First(), Last()) of entry positions of the last seek.
  int32_t First() const { return first_; }
  int32_t Last() const { return last_; }
  int32_t ItemSize() const { return itemSize_; }
  bool Descending() const { return descending_; }
  // The key compare, reversed when descending.
  const tCmpMethod& KeyOrder() const { return order_; }

 private:
  int ReverseCompare(const void* a, const void* b);
  // Sets the window for `key`; 0 or a status.
  tKsStatus FindValue(const char* key);
  // The first position in [lo, hi) whose key is not below `key` (`above`:
  // above `key`), or hi. 0 or a status.
  tKsStatus FindBound(const char* key, bool above, int32_t lo, int32_t hi, int32_t& at);
  void LoadRefs();
  void PrepareScan();
  // The entry at pos_ when it passes, else the next one that does; nullptr
  // at the window's end.
  const void* Deliver();
  void ReadBlock();

  tTableIndex& index_;
  int32_t keyLength_;
  uint8_t layout_;
  bool descending_;
  int32_t itemSize_;
  tCmpMethod order_;
  tCmpMethod compare_;  // ascending key compare
  std::vector<char> prevKey_;
  bool hasPrev_ = false;
  int32_t refPos_ = 0;  // segment where the last search's lower bound lay
  int32_t first_ = 0;
  int32_t last_ = 0;
  int32_t pos_ = 0;  // the entry to deliver next
  std::vector<char> refs_;
  bool refsLoaded_ = false;
  Owned<tIdxFlatReader> keys_;
  Owned<tIdxFlatReader> nums_;
  bool useKeys_ = false;
  bool useNums_ = false;
  tIdxFilter keyFilter_;
  tIdxFilter numFilter_;
  std::vector<uint32_t> bits_;
  std::vector<uint32_t> numBits_;
  bool filtered_ = false;
  std::vector<char> item_;
};
