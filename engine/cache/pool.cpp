// tCacheResource: a pool's mutex and mapped areas.
#include "engine/cache/pool.h"

#include <algorithm>
#include <cstring>

#include "engine/cache/cache_names.h"
#include "engine/cache/dictionary.h"
#include "engine/cache/object_image.h"
#include "platform/rtl/logging.h"

tCacheResource::tCacheResource(tCRDictionary& dictionary, bool growOnly, const std::string& name)
    : dictionary_(dictionary), name_(name), growOnly_(growOnly) {
  mutex_ = MakeOwned<TMutex>(CacheMutexName(dictionary.Folder() + "/" + name) + "_Mutex");
  TMutexHold hold(*mutex_);
  const std::string base = dictionary.DiskFolder() + "/" + name;
  DiscardLeftoverCacheFile(base + "_A");
  DiscardLeftoverCacheFile(base + "_R");
  alloc_ = MakeOwned<tMappedFileStream>(base + "_A", 4096, false);
  data_ = MakeOwned<tMappedFileStream>(base + "_R", 4096, false);
  Settle(hold);
  dictionary_.AddPool(name, this);
}

tCacheResource::~tCacheResource() {
  // Images still attached give up their uses now; they must not reach this
  // pool afterwards.
  while (!images_.empty()) images_.back()->ReleaseCache();
  dictionary_.RemovePool(this);
  LogFailureOf("Пул общего кэша не закрыт", [&] {
    // Closed under the mutex, so a process opening the pool meanwhile finds
    // the areas either in use or emptied.
    TMutexHold hold(*mutex_);
    LogFailureOf("Пул общего кэша не проверен", [&] { Settle(hold); });
    alloc_.reset();
    data_.reset();
  });
}

void tCacheResource::Settle(const TMutexHold& hold) {
  if (alloc_->Memory() == nullptr) SetAllocSize(alloc_->ViewSize());
  if (data_->Memory() == nullptr) SetResourceSize(data_->ViewSize());
  if (!hold.Abandoned()) return;
  // A process died holding the mutex, possibly halfway through a change:
  // nothing in the areas can be trusted. An all-zero allocation area is an
  // empty pool of either kind (a small pool without descriptors, a paged
  // pool not yet set up), so the pool forgets everything and serves nothing
  // wrong. Declared sound only once done: a failure or a death before that
  // leaves the next owner to do it.
  std::memset(alloc_->Memory(), 0, alloc_->ViewSize());
  mutex_->MarkConsistent();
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
  TMutexHold hold(*mutex_);
  Settle(hold);
  hold.Keep();
}

void tCacheResource::UnLock() { mutex_->Release(); }

void tCacheResource::AddImage(tObjectImage* image) {
  if (std::find(images_.begin(), images_.end(), image) == images_.end()) images_.push_back(image);
}

void tCacheResource::RemoveImage(tObjectImage* image) {
  images_.erase(std::remove(images_.begin(), images_.end(), image), images_.end());
}
