// Cache images: tObjectImage stands for one cached object in one process;
// tSmallObjectImage caches a whole small object (table constants, index
// reference data) in a small-object pool (small_pool_format.h). The paged
// image of large objects is in paged_image.h. Concrete images (the table
// layer) supply what the object is and how to read it from its file.
//
// An image holds one use of its resource in the dictionary while it has a
// number; the last user's release in any process removes the cached data.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

class tCRDictionary;
class tCacheResource;

// Reads `len` bytes of the object at `pos` from its file into `buf`; returns
// the count read or a negative status. `handle` is the caller's own value.
using tDoRead = Delegate<int32_t(int32_t handle, uint32_t pos, void* buf, uint32_t len)>;

class tObjectImage : public TObject {
  KALO_CLASS(tObjectImage, TObject)
 public:
  // Releases the image's use (see ReleaseCache). Never raises. Since a
  // destructor cannot reach a derived class's overrides, each class that
  // overrides RemoveData calls ReleaseCache in its own destructor.
  ~tObjectImage() override;
  tObjectImage(const tObjectImage&) = delete;
  tObjectImage& operator=(const tObjectImage&) = delete;

  // The base writes nothing and returns 0.
  virtual int32_t Write(int32_t handle, uint32_t pos, const void* buf, uint32_t len);
  // = DoRead.
  virtual int32_t Read(int32_t handle, uint32_t pos, void* buf, uint32_t len);
  // The base returns 0.
  virtual int32_t DoRead(int32_t handle, uint32_t pos, void* buf, uint32_t len);
  // Locks the pool and answers addr = nullptr (no direct address); the
  // caller must call FreeAddr. Only for an image that has a pool.
  virtual void GetAddr(int32_t handle, uint32_t pos, void*& addr, uint32_t& len);
  // The base returns nullptr.
  virtual void* GetAddr();
  // Unlocks the pool.
  virtual void FreeAddr();
  // Takes the pool `poolName` of `dictionary`, creating it when absent.
  virtual void InitializeCRes(tCRDictionary& dictionary, const std::string& poolName,
                              bool growOnly);
  // True when the image has a pool and the dictionary has not failed.
  virtual bool CanUpLoad();
  // Calls the hard-read method; -1 when none is set.
  virtual int32_t DoHardRead(int32_t handle, uint32_t pos, void* buf, uint32_t len);
  // Removes the object's cached data; called under the pool lock when the
  // last user anywhere is gone. Nothing in the base.
  virtual void RemoveData();
  // Reports `count` bytes taken from the cache; nothing in the base.
  virtual void NotifyCacheRead(int32_t count);

  tCacheResource* Pool() const { return pool_; }
  // The resource number, or -1 before the image registered its object.
  int32_t Number() const { return number_; }
  void SetHardRead(tDoRead hardRead) { hardRead_ = hardRead; }

  // Gives up the image's use now: under the pool's lock leaves the pool's
  // image list, frees the resource in the dictionary and, when that was the
  // last use anywhere, removes the data. Afterwards the image has no pool.
  // Failures are swallowed. The destructor and a pool that is freed first
  // call it.
  void ReleaseCache();

 protected:
  tObjectImage() = default;
  // Adds one use of (fileName, key) in the dictionary and keeps the number.
  void RegisterResource(tCRDictionary& dictionary, const std::string& fileName, const void* key,
                        uint32_t keyLen);

 private:
  tCacheResource* pool_ = nullptr;
  tDoRead hardRead_;
  int32_t number_ = -1;
};

class tSmallObjectImage : public tObjectImage {
  KALO_CLASS(tSmallObjectImage, tObjectImage)
 public:
  // Uses the small pool `poolName` of `dictionary` (created when absent).
  tSmallObjectImage(tCRDictionary& dictionary, const std::string& poolName);
  ~tSmallObjectImage() override;

  // The object lies on another computer: always worth caching.
  virtual bool IsRemoteData() = 0;
  // Bytes the object will occupy in the data area.
  virtual int32_t TotalDataSize() = 0;
  // Size of its descriptor in the allocation area, at least 12.
  virtual uint32_t ADataSize() = 0;
  // Fills the descriptor's size field and any fields after its first 12
  // bytes.
  virtual void SetAData(char* descriptor) = 0;
  // Copies the object's data to `dest` (TotalDataSize bytes). May raise; the
  // object is then not cached.
  virtual void FillCache(char* descriptor, void* dest) = 0;
  // The object's file name and identity key.
  virtual void CreateId(std::string& name, std::string& key) = 0;

  // The base test, and then either IsRemoteData or PoolsSize(false) +
  // TotalDataSize within the context's memory budget.
  bool CanUpLoad() override;
  // Registers the object and copies it into the pool unless some process has
  // done so already. Raises what the pool's resizing or FillCache raise.
  void AddToCache();
  // Under the pool lock: this object's descriptor in the allocation area, or
  // nullptr.
  char* FindAData();
  // Under the pool lock: the address of the data that `descriptor`
  // (FindAData's answer) describes, with the data view made to cover it.
  char* CachedData(const char* descriptor);
  // Base Read; a positive result is reported with NotifyCacheRead.
  int32_t Read(int32_t handle, uint32_t pos, void* buf, uint32_t len) override;
  // Drops this object's descriptor and data; later objects move down.
  void RemoveData() override;

 private:
  // Makes the allocation view cover `count` descriptors and the count field.
  void CoverDescriptors(int32_t count, uint32_t size);
  char* FindDescriptor(uint32_t size);

  // ADataSize as AddToCache found it, for RemoveData, which may run after
  // the concrete class is gone.
  uint32_t descriptorSize_ = 0;
};
