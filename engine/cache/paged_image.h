// tPagedObjectImage: a large object (a table's journal records) cached in
// 4 KiB pages of a shared paged pool (page_pool.h). A read takes the pages
// some process already cached, reads the rest from the file through the
// hard-read method (outside the pool lock), and offers the pages it read to
// the pool, as far as the object says they are settled in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/cache/object_image.h"
#include "engine/cache/page_pool_format.h"

class tPagePool;
class tPagedObjectImage : public tObjectImage {
  KALO_CLASS(tPagedObjectImage, tObjectImage)
 public:
  // Registers (name, the 4 bytes of key) in `dictionary` and takes the
  // grow-only pool `poolName`. The object's descriptor is added by AddToPool,
  // which the concrete constructor calls last.
  tPagedObjectImage(tCRDictionary& dictionary, const std::string& name, const std::string& poolName,
                    int32_t key);
  ~tPagedObjectImage() override;

  // The object's current size.
  virtual int32_t ObjectSize() = 0;
  // How many bytes from `pos` may be cached because they are settled in the
  // file (0 or less: none). Only the first `len` of them are used.
  virtual int32_t CacheableBytes(int32_t handle, int32_t pos, int32_t len) = 0;

  // Reads `len` bytes from `pos` into `buf` through the cache; returns len,
  // or -1 when a hard read returned fewer bytes than asked (what was copied
  // stays in buf). Raises when the pool cannot be resized.
  int32_t DoRead(int32_t handle, uint32_t pos, void* buf, uint32_t len) override;
  // The cache is read-only: returns 0.
  int32_t Write(int32_t handle, uint32_t pos, const void* buf, uint32_t len) override;
  // Removes the object's descriptor and frees its page slots.
  void RemoveData() override;

  // Under the pool lock: the position in the slot index of the page holding
  // `pos` (or where it would go), and its page entry or nullptr.
  int32_t FindPos(int32_t handle, uint32_t pos, bool& found);
  char* FindAData(int32_t handle, uint32_t pos);

 protected:
  // Under the pool's lock: sets a fresh pool up and adds the object's
  // descriptor (skip threshold: what exceeds the pool's reserve). Call once,
  // at the end of the concrete constructor, since it asks ObjectSize.
  void AddToPool();

 private:
  // A piece of the read that the cache did not hold.
  struct tMissed {
    uint32_t cur;      // first byte of the piece
    uint32_t size;     // its length
    int32_t page;      // its page's start
    int32_t cache;     // bytes of the page that may be cached, 0: none
    int32_t at;        // where the page went in the slot index when it missed
    const char* data;  // the page's bytes from its start, for page-out
  };

  bool PiecePassesSkip(int32_t skip, int32_t page) const;
  // Under the pool lock: the slot that holds `page` of the object, or -1
  // with *at set to where the page would go in the slot index. The slot
  // last found for a page is tried first (no search on a warm page); the
  // pool tells whether it still holds that page.
  int32_t FindSlot(tPagePool& pages, int32_t page, int32_t* at);

  std::vector<tMissed> missed_;     // reused across reads
  std::vector<int32_t> slotHints_;  // by page number; -1: none
  char first_[kPageSize];
  char last_[kPageSize];
};
