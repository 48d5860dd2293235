// tCacheResource: a pool's mutex and mapped areas.
#include "engine/cache/pool.h"

#include <algorithm>

#include "engine/cache/cache_names.h"
#include "engine/cache/dictionary.h"
#include "engine/cache/object_image.h"
#include "platform/rtl/logging.h"

tCacheResource::tCacheResource(tCRDictionary& dictionary, bool growOnly, const std::string& name)
    : dictionary_(dictionary), name_(name), growOnly_(growOnly) {
  mutex_ = MakeOwned<TMutex>(CacheMutexName(dictionary.Folder() + "/" + name) + "_Mutex");
  tPoolLock lock(*this);
  const std::string base = dictionary.DiskFolder() + "/" + name;
  DiscardLeftoverCacheFile(base + "_A");
  DiscardLeftoverCacheFile(base + "_R");
  alloc_ = MakeOwned<tMappedFileStream>(base + "_A", 4096, false);
  data_ = MakeOwned<tMappedFileStream>(base + "_R", 4096, false);
  dictionary_.AddPool(name, this);
}

tCacheResource::~tCacheResource() {
  // Images still attached give up their uses now; they must not reach this
  // pool afterwards.
  while (!images_.empty()) images_.back()->ReleaseCache();
  dictionary_.RemovePool(this);
  // Closed under the mutex, so a process opening the pool meanwhile finds
  // the areas either in use or emptied.
  LogFailureOf("Пул общего кэша не закрыт", [&] {
    mutex_->Get(-1);
    alloc_.reset();
    data_.reset();
    mutex_->Release();
  });
}

void tCacheResource::Resize(tMappedFileStream& area, uint32_t n, bool cover) {
  if ((cover || growOnly_) && area.ViewSize() >= n && area.Memory() != nullptr) return;
  try {
    area.SetViewSize(std::max(n, 4096u));
  } catch (...) {
    dictionary_.SetFailed();
    throw;
  }
}

void tCacheResource::SetAllocSize(uint32_t n) { Resize(*alloc_, n, false); }
void tCacheResource::SetResourceSize(uint32_t n) { Resize(*data_, n, false); }
void tCacheResource::CoverAlloc(uint32_t n) { Resize(*alloc_, n, true); }
void tCacheResource::CoverResource(uint32_t n) { Resize(*data_, n, true); }

void tCacheResource::ReserveAlloc(uint32_t n) {
  try {
    alloc_->SetResSize(n);
  } catch (...) {
    dictionary_.SetFailed();
    throw;
  }
}

void tCacheResource::ReserveResource(uint32_t n) {
  try {
    data_->SetResSize(n);
  } catch (...) {
    dictionary_.SetFailed();
    throw;
  }
}

void tCacheResource::Lock() {
  mutex_->Get(-1);
  try {
    if (alloc_ && alloc_->Memory() == nullptr) SetAllocSize(alloc_->ViewSize());
    if (data_ && data_->Memory() == nullptr) SetResourceSize(data_->ViewSize());
  } catch (...) {
    mutex_->Release();
    throw;
  }
}

void tCacheResource::UnLock() { mutex_->Release(); }

char* tCacheResource::AllocAddr() const { return static_cast<char*>(alloc_->Memory()); }
char* tCacheResource::DataAddr() const { return static_cast<char*>(data_->Memory()); }

void tCacheResource::AddImage(tObjectImage* image) {
  if (std::find(images_.begin(), images_.end(), image) == images_.end()) images_.push_back(image);
}

void tCacheResource::RemoveImage(tObjectImage* image) {
  images_.erase(std::remove(images_.begin(), images_.end(), image), images_.end());
}
