// tCRDictionary: the shared cache's resource dictionary (layout in
// dictionary_format.h) and the owner of this context's pools (pool.h).
//
// Several processes that open the same tables keep one cache of engine data
// in mapped files of a common cache folder. The dictionary gives every
// cached object (a file name and a key) a number that is the same in every
// process, and counts how many images in all processes use it; the last
// user's release removes it and its cached data.
//
// Locking: the dictionary mutex guards DBCDict. The only nesting allowed is a
// pool lock and then, inside it, the dictionary lock; no code takes a pool
// lock while holding the dictionary lock. Addresses into a mapped area are
// valid only while its lock is held (another call may remap it), so entries
// are kept as offsets.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "lib/streams/mapped_file_stream.h"
#include "lib/streams/sync_objects.h"
#include "platform/rtl/object.h"

class tCacheResource;
class tContext;

class tCRDictionary : public TObject {
  KALO_CLASS(tCRDictionary, TObject)
 public:
  // Opens (or sets up) the dictionary of the cache folder `folder`, which
  // must exist. `context` (may be nullptr: no memory budget, nothing small is
  // cached) must outlive the dictionary. Raises the exceptions of TMutex and
  // tMappedFileStream when the mutex or the file cannot be made.
  tCRDictionary(const std::string& folder, tContext* context);
  // Frees the pools (releasing whatever images still use them), then the
  // dictionary file. All images should be freed before.
  ~tCRDictionary() override;
  tCRDictionary(const tCRDictionary&) = delete;
  tCRDictionary& operator=(const tCRDictionary&) = delete;

  // Waits for the dictionary mutex without limit and makes the view cover
  // the used size. A dictionary that a dead process may have left halfway
  // through a change starts empty again. Every Lock needs one UnLock.
  void Lock();
  void UnLock();

  // Finds or adds the entry for (the upper-cased expanded `fileName`, the
  // key bytes) and counts one more use; returns its resource number.
  int32_t AddResource(const std::string& fileName, const void* key, uint32_t keyLen);
  // Counts one use less of resource `number`; when none is left the entry is
  // removed and the result is true (also when there is no such resource).
  // False: still used elsewhere.
  bool FreeResource(int32_t number);

  // The upper-cased expanded folder F.
  const std::string& Folder() const { return folder_; }
  // The folder as spelled on disk, where the cache files lie.
  const std::string& DiskFolder() const { return diskFolder_; }
  tContext* Context() const { return context_; }
  // Reserve size of paged pools in KiB (set by the I/O manager).
  int32_t PoolKB() const { return poolKB_; }
  void SetPoolKB(int32_t kb) { poolKB_ = kb; }
  // Set when a pool could not be resized; from then on nothing new is cached.
  bool Failed() const { return failed_; }
  void SetFailed() { failed_ = true; }

  // The pool `name` of this context, or nullptr.
  tCacheResource* FindPool(const std::string& name) const;
  // Sum of the current sizes of both areas of every pool whose grow-only flag
  // equals growOnly; each pool is read under its own lock, one at a time.
  int64_t PoolsSize(bool growOnly);
  int64_t TotalPoolsSize();
  // The data-area size of the pool `name` (0 when there is none).
  int64_t PoolDSize(const std::string& name);

 private:
  friend class tCacheResource;
  // Called by the pools as they are created and freed.
  void AddPool(const std::string& name, tCacheResource* pool);
  void RemovePool(tCacheResource* pool);

  // All of these run under Lock and work on offsets into the view.
  int32_t Used() const;
  // Offset of the first resource entry (the end of the groups).
  int32_t ResStart() const;
  int32_t FindGroup(const std::string& name);
  int32_t FindRes(int32_t group, const std::string& name, uint32_t keyLen, const void* key);
  int32_t FindNumber(int32_t number);
  int32_t AddGroup(const std::string& name);
  int32_t AddRes(int32_t group, const std::string& name, uint32_t keyLen, const void* key);
  // Under the mutex: maps the view again when it was lost, sets an empty
  // dictionary up in a new file or one left by a dead holder, and makes the
  // view cover the used size.
  void Settle(const TMutexHold& hold);
  // Makes the view cover `size` bytes (whole 4 KiB pages).
  void SetSize(int32_t size);
  char* View() const;

  std::string folder_;
  std::string diskFolder_;
  tContext* context_;
  Owned<TMutex> mutex_;
  Owned<tMappedFileStream> stream_;
  std::map<std::string, tCacheResource*> pools_;  // owned
  int32_t poolKB_ = 0;
  bool failed_ = false;
};
