// tObjectImage and tSmallObjectImage.
#include "engine/cache/object_image.h"

#include <cstring>

#include "engine/base/context.h"
#include "engine/cache/dictionary.h"
#include "engine/cache/pool.h"
#include "engine/cache/small_pool_format.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"

namespace {

// Gives an image its pool and its use count, and moves small objects in and out of the shared
// areas. An image first takes a pool, then gets from the dictionary the number that ties it to a
// descriptor. AddToCache appends descriptor and bytes in the same order, and RemoveData closes
// both gaps again once ReleaseCache finds that no use is left. Both areas are shared by processes,
// so they are read and changed under the pool lock.
int32_t Get32(const char* p) { return static_cast<int32_t>(DecodeFixed32(p)); }
void Put32(char* p, int32_t v) { EncodeFixed32(p, static_cast<uint32_t>(v)); }

}  // namespace

tObjectImage::~tObjectImage() { ReleaseCache(); }

int32_t tObjectImage::Write(int32_t, uint32_t, const void*, uint32_t) { return 0; }

int32_t tObjectImage::Read(int32_t handle, uint32_t pos, void* buf, uint32_t len) {
  return DoRead(handle, pos, buf, len);
}

int32_t tObjectImage::DoRead(int32_t, uint32_t, void*, uint32_t) { return 0; }

void tObjectImage::GetAddr(int32_t, uint32_t, void*& addr, uint32_t&) {
  pool_->Lock();
  addr = nullptr;
}

void* tObjectImage::GetAddr() { return nullptr; }

void tObjectImage::FreeAddr() { pool_->UnLock(); }

void tObjectImage::InitializeCRes(tCRDictionary& dictionary, const std::string& poolName,
                                  bool growOnly) {
  pool_ = dictionary.FindPool(poolName);
  // The image keeps a borrowed pointer: a pool enters itself in the dictionary as it is created,
  // and the dictionary owns it from then on.
  if (pool_ == nullptr) pool_ = new tCacheResource(dictionary, growOnly, poolName);
}

bool tObjectImage::CanUpLoad() { return pool_ != nullptr && !pool_->Dictionary().Failed(); }

int32_t tObjectImage::DoHardRead(int32_t handle, uint32_t pos, void* buf, uint32_t len) {
  return hardRead_ ? hardRead_(handle, pos, buf, len) : -1;
}

void tObjectImage::RemoveData() {}

void tObjectImage::NotifyCacheRead(int32_t) {}

void tObjectImage::RegisterResource(tCRDictionary& dictionary, const std::string& fileName,
                                    const void* key, uint32_t keyLen) {
  if (number_ >= 0) return;  // one use per image
  number_ = dictionary.AddResource(fileName, key, keyLen);
}

// Clearing pool_ at the end makes a second call return at once, as when a small image is destroyed
// and both its own destructor and the base one call this.
void tObjectImage::ReleaseCache() {
  if (pool_ == nullptr) return;
  pool_->RemoveImage(this);
  if (number_ >= 0) {  // an image that never registered has no use to give up
    LogFailureOf("Ресурс общего кэша не освобождён", [&] {
      // Held over both steps: AddToCache searches under the same lock, so it cannot meet a
      // descriptor whose number has already been given up.
      tPoolLock lock(*pool_);
      if (pool_->Dictionary().FreeResource(number_)) RemoveData();
    });
  }
  pool_ = nullptr;
  number_ = -1;
}

tSmallObjectImage::tSmallObjectImage(tCRDictionary& dictionary, const std::string& poolName) {
  InitializeCRes(dictionary, poolName, false);
}

tSmallObjectImage::~tSmallObjectImage() { ReleaseCache(); }

bool tSmallObjectImage::CanUpLoad() {
  if (!tObjectImage::CanUpLoad()) return false;
  if (IsRemoteData()) return true;
  const tContext* context = Pool()->Dictionary().Context();
  // Without a context the budget is 0. With a budget of 1000000 and pools of 900000, an object of
  // 100000 bytes still fits and one of 100001 does not.
  const int64_t budget = context != nullptr ? context->MemBudget() : 0;
  return Pool()->Dictionary().PoolsSize(false) + TotalDataSize() <= budget;
}

void tSmallObjectImage::CoverDescriptors(int32_t count, uint32_t size) {
  Pool()->CoverAlloc(static_cast<uint32_t>(count) * size + kSmallDescriptorsOffset);
}

void tSmallObjectImage::AddToCache() {
  tCacheResource* pool = Pool();
  if (pool == nullptr) return;
  std::string name;
  std::string key;
  CreateId(name, key);
  // Comes before the search below, which needs the number. If a later step raises, the use stays
  // counted until ReleaseCache gives it up.
  RegisterResource(pool->Dictionary(), name, key.data(), static_cast<uint32_t>(key.size()));

  tPoolLock lock(*pool);
  pool->AddImage(this);
  const uint32_t size = ADataSize();
  descriptorSize_ = size;
  if (FindDescriptor(size) != nullptr) return;  // some process cached it already
  const int32_t count = Get32(pool->AllocAddr() + kSmallCountOffset);
  int32_t end = 0;
  // Data lie without gaps in descriptor order, so the last descriptor marks the end: offset 300
  // and size 50 put the next object at 350. An empty pool starts at 0.
  if (count > 0) {
    const char* last = pool->AllocAddr() + kSmallDescriptorsOffset + (count - 1) * size;
    end = Get32(last + kSmallDataOffsetOffset) + Get32(last + kSmallDataSizeOffset);
  }
  CoverDescriptors(count + 1, size);
  char* d = pool->AllocAddr() + kSmallDescriptorsOffset + count * size;
  // Number and offset are in place before SetAData, which supplies the size read next; bytes it
  // leaves alone stay 0.
  std::memset(d, 0, size);
  Put32(d + kSmallNumberOffset, Number());
  Put32(d + kSmallDataOffsetOffset, end);
  SetAData(d);
  const int32_t dataSize = Get32(d + kSmallDataSizeOffset);
  pool->CoverResource(static_cast<uint32_t>(end + dataSize));
  d = pool->AllocAddr() + kSmallDescriptorsOffset + count * size;
  FillCache(d, pool->DataAddr() + end);
  // Counted only once filled: a failed fill leaves no descriptor behind.
  Put32(pool->AllocAddr() + kSmallCountOffset, count + 1);
}

char* tSmallObjectImage::FindAData() { return FindDescriptor(ADataSize()); }

// Linear search by number with size as the stride, so all objects in one pool must use the same
// descriptor size. Without a pool or a number the answer is nullptr.
char* tSmallObjectImage::FindDescriptor(uint32_t size) {
  tCacheResource* pool = Pool();
  if (pool == nullptr || Number() < 0) return nullptr;
  const int32_t count = Get32(pool->AllocAddr() + kSmallCountOffset);
  CoverDescriptors(count, size);
  char* d = pool->AllocAddr() + kSmallDescriptorsOffset;
  for (int32_t i = 0; i < count; ++i, d += size) {
    if (Get32(d + kSmallNumberOffset) == Number()) return d;
  }
  return nullptr;
}

char* tSmallObjectImage::CachedData(const char* descriptor) {
  const int32_t offset = Get32(descriptor + kSmallDataOffsetOffset);
  Pool()->CoverResource(static_cast<uint32_t>(offset + Get32(descriptor + kSmallDataSizeOffset)));
  return Pool()->DataAddr() + offset;
}

int32_t tSmallObjectImage::Read(int32_t handle, uint32_t pos, void* buf, uint32_t len) {
  const int32_t n = tObjectImage::Read(handle, pos, buf, len);
  if (n > 0) NotifyCacheRead(n);
  return n;
}

void tSmallObjectImage::RemoveData() {
  tCacheResource* pool = Pool();
  const uint32_t size = descriptorSize_;
  char* d = size != 0 ? FindDescriptor(size) : nullptr;
  if (d == nullptr) return;
  char* alloc = pool->AllocAddr();
  const int32_t count = Get32(alloc + kSmallCountOffset);
  const int32_t index = static_cast<int32_t>((d - alloc - kSmallDescriptorsOffset) / size);
  const int32_t offset = Get32(d + kSmallDataOffsetOffset);
  const int32_t gap = Get32(d + kSmallDataSizeOffset);
  int32_t end = offset + gap;
  if (count > 0) {
    const char* last = alloc + kSmallDescriptorsOffset + (count - 1) * size;
    end = Get32(last + kSmallDataOffsetOffset) + Get32(last + kSmallDataSizeOffset);
  }
  pool->CoverResource(static_cast<uint32_t>(end));
  char* data = pool->DataAddr();
  // With objects of 100, 50 and 70 bytes at 0, 100 and 150, removing the second moves 70 bytes
  // from 150 down to 100.
  std::memmove(data + offset, data + offset + gap, end - offset - gap);
  // Done while the descriptors are still in their old places; in that example the third object's
  // offset becomes 100. AddToCache relies on these offsets to find the end.
  for (int32_t i = index + 1; i < count; ++i) {
    char* later = alloc + kSmallDescriptorsOffset + i * size;
    Put32(later + kSmallDataOffsetOffset, Get32(later + kSmallDataOffsetOffset) - gap);
  }
  std::memmove(d, d + size, (count - index - 1) * size);
  Put32(alloc + kSmallCountOffset, count - 1);
}
