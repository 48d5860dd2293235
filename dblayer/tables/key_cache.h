// `tRecKeyCache`: for one engine table handler, a bounded map from a (key
// field, key value) pair to the number of the record holding that unique
// value, so that repeated reads by unique key can skip the engine's search.
// The cache never talks to the engine: the handler checks every hit by
// reading the record and tells the cache what it found (Accept) or what is
// gone (DelFromCache). When full, the least recently used entry goes: every
// use takes the next stamp of a 32-bit counter, renumbered in use order
// before it would wrap.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "lib/objects/collection.h"

class tAHandler;

struct tRecKeyCacheItem {
  int32_t Stamp = 0;
  int32_t RecNum = 0;
  uint16_t KeyLength = 0;
  int16_t KeyField = 0;
  std::vector<char> KeyValue;  // KeyLength bytes
};

class tRecKeyCache : public objlib::tSortedCollection {
  KALO_CLASS(tRecKeyCache, objlib::tSortedCollection)
 public:
  static constexpr int32_t kFirstStamp = INT32_MIN;
  static constexpr int16_t kDefaultMaxSize = 1000;
  static constexpr int16_t kLargestMaxSize = 16380;

  // `handler` gives the key lengths (its table's field lengths); not owned.
  explicit tRecKeyCache(tAHandler* handler);
  ~tRecKeyCache() override;

  // The record number for (field, key) or -1. `key` holds the field's
  // length in bytes.
  int32_t SearchInCache(int16_t field, const void* key);
  // Remembers or refreshes the entry and marks it most recently used;
  // nothing when the maximum is 0 or the field has no length.
  void Accept(int16_t field, const void* key, int32_t recNum);
  bool DelFromCache(int16_t field, const void* key);
  void ClearCache();
  // Negative gives 0, above kLargestMaxSize gives that; the oldest entries
  // over the new maximum are evicted.
  void SetMaxSize(int n);
  int16_t MaxSize() const { return maxSize_; }
  int32_t TimeCounter() const { return timeCounter_; }
  // The entry at `index` in key order (for inspection).
  const tRecKeyCacheItem& Entry(int index) const {
    return *static_cast<const tRecKeyCacheItem*>(At(index));
  }

  // Evicts first when full; inserts in key order unless the maximum is 0.
  bool Insert(void* item) override;
  void FreeItem(void* item) override;
  int Compare(const void* key1, const void* key2) override;

 private:
  uint16_t KeyLength(int16_t field) const;
  // Index of the entry for (field, key), or -1; `length` is the field's.
  int Find(int16_t field, const void* key, uint16_t length);
  void Renumber();
  void Evict(int n);
  // The item's use takes the next stamp.
  void Stamp(tRecKeyCacheItem* item);

  tAHandler* handler_;
  tRecKeyCacheItem probe_;  // the key looked for, kept between lookups
  // The entries by stamp, oldest first (not owned): the eviction order.
  std::map<int32_t, tRecKeyCacheItem*> byStamp_;
  int32_t timeCounter_ = kFirstStamp;
  int16_t maxSize_ = kDefaultMaxSize;
};
