#include "dblayer/tables/key_cache.h"

#include <algorithm>
#include <cstring>

#include "dblayer/tables/database_base.h"
#include "descriptions/schema/sub_schema.h"

tRecKeyCache::tRecKeyCache(tAHandler* handler) : objlib::tSortedCollection(50, 25), handler_(handler) {}

tRecKeyCache::~tRecKeyCache() { FreeAll(); }

uint16_t tRecKeyCache::KeyLength(int16_t field) const {
  tpSchemaField* f = handler_ != nullptr ? handler_->GetPSchF(field) : nullptr;
  return f != nullptr ? static_cast<uint16_t>(f->GetFieldLength()) : 0;
}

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
  tRecKeyCacheItem probe;
  probe.KeyField = field;
  probe.KeyLength = length;
  probe.KeyValue.assign(static_cast<const char*>(key), static_cast<const char*>(key) + length);
  int index = 0;
  return Search(&probe, index) ? index : -1;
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
  int i = Find(field, key, length);
  tRecKeyCacheItem* item = nullptr;
  if (i >= 0) {
    item = static_cast<tRecKeyCacheItem*>(At(i));
    item->RecNum = recNum;
  } else {
    item = new tRecKeyCacheItem;
    item->Stamp = kFirstStamp;
    item->RecNum = recNum;
    item->KeyLength = length;
    item->KeyField = field;
    item->KeyValue.assign(static_cast<const char*>(key), static_cast<const char*>(key) + length);
  }
  bool isNew = i < 0;
  if (isNew || item->Stamp != timeCounter_ - 1) {
    if (timeCounter_ == INT32_MAX) Renumber();
    item->Stamp = timeCounter_++;
  }
  if (!isNew) return;
  try {
    Insert(item);
  } catch (...) {
    delete item;
    throw;
  }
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
  timeCounter_ = kFirstStamp;
}

void tRecKeyCache::SetMaxSize(int n) {
  maxSize_ = static_cast<int16_t>(std::clamp<int>(n, 0, kLargestMaxSize));
  if (Count() > maxSize_) Evict(Count() - maxSize_);
}

std::vector<tRecKeyCacheItem*> tRecKeyCache::ByStamp() {
  std::vector<tRecKeyCacheItem*> items;
  items.reserve(Count());
  for (int i = 0; i < Count(); ++i) items.push_back(static_cast<tRecKeyCacheItem*>(At(i)));
  std::stable_sort(items.begin(), items.end(),
                   [](const tRecKeyCacheItem* a, const tRecKeyCacheItem* b) { return a->Stamp < b->Stamp; });
  return items;
}

void tRecKeyCache::Renumber() {
  std::vector<tRecKeyCacheItem*> items = ByStamp();
  for (size_t k = 0; k < items.size(); ++k) items[k]->Stamp = kFirstStamp + static_cast<int32_t>(k);
  timeCounter_ = kFirstStamp + static_cast<int32_t>(items.size());
}

void tRecKeyCache::Evict(int n) {
  if (n <= 0) return;
  if (n >= Count()) {
    ClearCache();
    return;
  }
  if (n == 1) {
    int oldest = 0;
    for (int i = 1; i < Count(); ++i) {
      if (Entry(i).Stamp < Entry(oldest).Stamp) oldest = i;
    }
    AtFree(oldest);
    return;
  }
  std::vector<tRecKeyCacheItem*> items = ByStamp();
  for (int k = 0; k < n; ++k) ItemFree(items[k]);
}

bool tRecKeyCache::Insert(void* item) {
  if (Count() >= maxSize_) Evict(Count() - maxSize_ + 1);
  if (maxSize_ == 0) return false;
  return objlib::tSortedCollection::Insert(item);
}

void tRecKeyCache::FreeItem(void* item) { delete static_cast<tRecKeyCacheItem*>(item); }
