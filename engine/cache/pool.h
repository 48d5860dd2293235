// tCacheResource: one pool of the shared cache, a pair of mapped files in the
// cache folder (allocation area "<pool>_A", data area "<pool>_R") guarded by
// a named mutex. What the areas hold is the business of the images that use
// the pool (small_pool_format.h, page_pool_format.h).
//
// Pools belong to the dictionary of their context (dictionary.h) and live as
// long as it does. Readers and writers exclude each other alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/streams/mapped_file_stream.h"
#include "lib/streams/sync_objects.h"
#include "platform/rtl/object.h"

class tCRDictionary;
class tObjectImage;

class tCacheResource : public TObject {
  KALO_CLASS(tCacheResource, TObject)
 public:
  // Creates the mutex and, under it, the two areas (views of 4096 bytes, not
  // persistent: emptied when the last user anywhere closes them); registers
  // in `dictionary`'s pool list under `name`. A grow-only pool (paged) never
  // makes its views smaller. Raises the exceptions of TMutex and
  // tMappedFileStream.
  tCacheResource(tCRDictionary& dictionary, bool growOnly, const std::string& name);
  // Releases every image still using the pool (as if it were freed), leaves
  // the dictionary's list, frees the mutex and both areas. Never raises.
  ~tCacheResource() override;
  tCacheResource(const tCacheResource&) = delete;
  tCacheResource& operator=(const tCacheResource&) = delete;

  // Set the view of the allocation or data area to `n` bytes; for a
  // grow-only pool nothing happens when it is already at least that large.
  // When resizing raises, the dictionary's failure flag is set and the
  // exception passes on.
  void SetAllocSize(uint32_t n);
  void SetResourceSize(uint32_t n);
  // Make the view at least `n` bytes (never smaller); failures as above.
  void CoverAlloc(uint32_t n);
  void CoverResource(uint32_t n);
  // Reserve address space (and file) for later growth of the areas.
  void ReserveAlloc(uint32_t n);
  void ReserveResource(uint32_t n);

  // Waits for the pool mutex without limit; remaps an area that lost its
  // view. A pool that a dead process may have left halfway through a change
  // is emptied before anything reads it. Every Lock needs one UnLock.
  void Lock();
  void UnLock();
  void BeginRead() { Lock(); }
  void BeginWrite() { Lock(); }
  void EndRead() { UnLock(); }
  void EndWrite() { UnLock(); }

  // The areas' current views; valid only under the lock and until the next
  // resize.
  char* AllocAddr() const { return static_cast<char*>(alloc_->Memory()); }
  char* DataAddr() const { return static_cast<char*>(data_->Memory()); }
  uint32_t AllocSize() const { return alloc_->ViewSize(); }
  uint32_t ResourceSize() const { return data_->ViewSize(); }

  const std::string& Name() const { return name_; }
  bool GrowOnly() const { return growOnly_; }
  tCRDictionary& Dictionary() const { return dictionary_; }

  // The images of this process that use the pool (not owned).
  void AddImage(tObjectImage* image);
  void RemoveImage(tObjectImage* image);

 private:
  void Resize(tMappedFileStream& area, uint32_t n, bool cover);
  // Under the mutex: maps an area that lost its view, and empties the pool
  // when the mutex was abandoned.
  void Settle(const TMutexHold& hold);

  tCRDictionary& dictionary_;
  std::string name_;
  bool growOnly_;
  Owned<TMutex> mutex_;
  Owned<tMappedFileStream> alloc_;
  Owned<tMappedFileStream> data_;
  std::vector<tObjectImage*> images_;
};

// Holds a pool's lock for a scope.
class tPoolLock {
 public:
  explicit tPoolLock(tCacheResource& pool) : pool_(pool) { pool_.Lock(); }
  ~tPoolLock() { pool_.UnLock(); }
  tPoolLock(const tPoolLock&) = delete;
  tPoolLock& operator=(const tPoolLock&) = delete;

 private:
  tCacheResource& pool_;
};
