/*
 * Keeps the same entries in two orders: the sorted collection, ordered by field and key bytes,
 * serves lookups, while a map by stamp gives the eviction order. Lookups go through one reusable
 * probe entry, and a use is recorded by Accept, not by SearchInCache. Whatever removes or restamps
 * an entry has to update both orders, which is why freeing goes through FreeItem.
 */
#include "dblayer/tables/key_cache.h"

#include <algorithm>
#include <cstring>

#include "dblayer/tables/database_base.h"
#include "descriptions/schema/sub_schema.h"

tRecKeyCache::tRecKeyCache(tAHandler* handler) : objlib::tSortedCollection(50, 25), handler_(handler) {}

tRecKeyCache::~tRecKeyCache() { FreeAll(); }

// Answers 0 without a handler or for an unknown field; callers take that as a miss or do nothing.
uint16_t tRecKeyCache::KeyLength(int16_t field) const {
  tpSchemaField* f = handler_ != nullptr ? handler_->GetPSchF(field) : nullptr;
  return f != nullptr ? static_cast<uint16_t>(f->GetFieldLength()) : 0;
}

// Values are ordered by raw bytes, not by their numeric or text meaning; the order serves only the
// binary search.
int tRecKeyCache::Compare(const void* key1, const void* key2) {
  const auto* a = static_cast<const tRecKeyCacheItem*>(key1);
  const auto* b = static_cast<const tRecKeyCacheItem*>(key2);
  if (a->KeyField != b->KeyField) return a->KeyField < b->KeyField ? -1 : 1;
  // Both keys of one field have that field's length.
  size_t n = std::min(a->KeyValue.size(), b->KeyValue.size());
  int c = n == 0 ? 0 : std::memcmp(a->KeyValue.data(), b->KeyValue.data(), n);
  if (c != 0) return c;
  return a->KeyValue.size() == b->KeyValue.size() ? 0 : (a->KeyValue.size() < b->KeyValue.size() ? -1 : 1);
}

int tRecKeyCache::Find(int16_t field, const void* key, uint16_t length) {
  probe_.KeyField = field;
  probe_.KeyLength = length;
  probe_.KeyValue.assign(static_cast<const char*>(key), static_cast<const char*>(key) + length);
  int index = 0;
  return Search(&probe_, index) ? index : -1;
}

int32_t tRecKeyCache::SearchInCache(int16_t field, const void* key) {
  uint16_t length = KeyLength(field);
  if (key == nullptr || length == 0) return -1;
  int i = Find(field, key, length);
  return i < 0 ? -1 : Entry(i).RecNum;
}

void tRecKeyCache::Accept(int16_t field, const void* key, int32_t recNum) {
  uint16_t length = KeyLength(field);
  if (maxSize_ == 0 || length == 0 || key == nullptr) return;
  const int i = Find(field, key, length);
  if (i >= 0) {
    auto* item = static_cast<tRecKeyCacheItem*>(At(i));
    item->RecNum = recNum;
    // The newest entry keeps its stamp. The subtraction can't underflow, since an existing entry
    // means the counter has moved past kFirstStamp.
    if (item->Stamp != timeCounter_ - 1) {
      byStamp_.erase(item->Stamp);
      Stamp(item);
      byStamp_.emplace(item->Stamp, item);
    }
    return;
  }
  // A full cache gives its oldest entry over to the new key.
  tRecKeyCacheItem* item = nullptr;
  if (Count() >= maxSize_) {
    item = byStamp_.begin()->second;
    byStamp_.erase(byStamp_.begin());
    // Must come before the key is overwritten: the entry's place is found by its old key.
    AtDelete(IndexOf(item));
  } else {
    item = new tRecKeyCacheItem;
  }
  item->RecNum = recNum;
  item->KeyLength = length;
  item->KeyField = field;
  item->KeyValue.assign(static_cast<const char*>(key), static_cast<const char*>(key) + length);
  Stamp(item);
  try {
    Insert(item);
  } catch (...) {
    delete item;
    throw;
  }
}

void tRecKeyCache::Stamp(tRecKeyCacheItem* item) {
  // The item being stamped is outside byStamp_ here, so Renumber passes it over and it still gets
  // the newest stamp.
  if (timeCounter_ == INT32_MAX) Renumber();
  item->Stamp = timeCounter_++;
}

bool tRecKeyCache::DelFromCache(int16_t field, const void* key) {
  uint16_t length = KeyLength(field);
  if (key == nullptr || length == 0) return false;
  int i = Find(field, key, length);
  if (i < 0) return false;
  AtFree(i);
  return true;
}

void tRecKeyCache::ClearCache() {
  FreeAll();
  byStamp_.clear();
  timeCounter_ = kFirstStamp;
}

void tRecKeyCache::SetMaxSize(int n) {
  maxSize_ = static_cast<int16_t>(std::clamp<int>(n, 0, kLargestMaxSize));
  if (Count() > maxSize_) Evict(Count() - maxSize_);
}

// Closes the gaps between stamps but keeps their order: three entries get INT32_MIN, +1 and +2,
// and the counter goes on at +3.
void tRecKeyCache::Renumber() {
  std::map<int32_t, tRecKeyCacheItem*> renumbered;
  timeCounter_ = kFirstStamp;
  for (auto& [stamp, item] : byStamp_) {
    item->Stamp = timeCounter_++;
    renumbered.emplace(item->Stamp, item);
  }
  byStamp_.swap(renumbered);
}

void tRecKeyCache::Evict(int n) {
  if (n <= 0) return;
  if (n >= Count()) {
    ClearCache();
    return;
  }
  // FreeItem takes each freed entry out of byStamp_, so begin() moves on to the next oldest.
  for (int k = 0; k < n; ++k) ItemFree(byStamp_.begin()->second);
}

bool tRecKeyCache::Insert(void* item) {
  if (Count() >= maxSize_) Evict(Count() - maxSize_ + 1);
  // On false the item was not taken and stays the caller's.
  if (maxSize_ == 0) return false;
  if (!objlib::tSortedCollection::Insert(item)) return false;
  auto* entry = static_cast<tRecKeyCacheItem*>(item);
  byStamp_.emplace(entry->Stamp, entry);
  return true;
}

void tRecKeyCache::FreeItem(void* item) {
  auto* entry = static_cast<tRecKeyCacheItem*>(item);
  auto at = byStamp_.find(entry->Stamp);
  if (at != byStamp_.end() && at->second == entry) byStamp_.erase(at);
  delete entry;
}
