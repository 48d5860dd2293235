// tPagedObjectImage: reads through the paged pool.
#include "engine/cache/paged_image.h"

#include <algorithm>
#include <cstring>

#include "engine/cache/dictionary.h"
#include "engine/cache/page_pool.h"
#include "engine/cache/pool.h"
#include "platform/rtl/coding.h"

namespace {

int32_t Get32(const char* p) { return static_cast<int32_t>(DecodeFixed32(p)); }
void Put32(char* p, int32_t v) { EncodeFixed32(p, static_cast<uint32_t>(v)); }

}  // namespace

tPagedObjectImage::tPagedObjectImage(tCRDictionary& dictionary, const std::string& name,
                                     const std::string& poolName, int32_t key) {
  // The pool first: a use registered without a pool could not be given back.
  InitializeCRes(dictionary, poolName, true);
  char bytes[4];
  EncodeFixed32(bytes, static_cast<uint32_t>(key));
  RegisterResource(dictionary, name, bytes, sizeof bytes);
}

tPagedObjectImage::~tPagedObjectImage() { ReleaseCache(); }

void tPagedObjectImage::AddToPool() {
  tCacheResource* pool = Pool();
  if (pool == nullptr) return;
  const int32_t size = ObjectSize();
  tPoolLock lock(*pool);
  pool->AddImage(this);
  tPagePool pages(*pool);
  if (!pages.IsSetUp()) pages.SetUp();
  const int64_t reserve = int64_t{std::max(pool->Dictionary().PoolKB(), 0)} * 1024;
  pages.AddObject(Number(), size, static_cast<int32_t>(std::max<int64_t>(0, size - reserve)));
}

bool tPagedObjectImage::PiecePassesSkip(int32_t skip, int32_t page) const {
  return skip < 0 || page >= skip;
}

int32_t tPagedObjectImage::Write(int32_t, uint32_t, const void*, uint32_t) { return 0; }

void tPagedObjectImage::RemoveData() {
  tPagePool pages(*Pool());
  pages.RemoveObject(Number());
}

int32_t tPagedObjectImage::FindPos(int32_t, uint32_t pos, bool& found) {
  tPagePool pages(*Pool());
  return pages.FindPos(Number(), static_cast<int32_t>(pos & ~uint32_t{kPageValidMask}), found);
}

char* tPagedObjectImage::FindAData(int32_t handle, uint32_t pos) {
  bool found = false;
  const int32_t at = FindPos(handle, pos, found);
  if (!found) return nullptr;
  tPagePool pages(*Pool());
  return pages.Entry(pages.Index(at));
}

int32_t tPagedObjectImage::FindSlot(tPagePool& pages, int32_t page, int32_t* at) {
  const size_t index = static_cast<size_t>(page) / kPageSize;
  if (index < slotHints_.size() && pages.Holds(slotHints_[index], Number(), page)) {
    return slotHints_[index];
  }
  bool found = false;
  *at = pages.FindPos(Number(), page, found);
  if (!found) return -1;
  const int32_t slot = pages.Index(*at);
  if (index >= slotHints_.size()) slotHints_.resize(index + 1, -1);
  slotHints_[index] = slot;
  return slot;
}

int32_t tPagedObjectImage::DoRead(int32_t handle, uint32_t pos, void* buf, uint32_t len) {
  tCacheResource* pool = Pool();
  char* out = static_cast<char*>(buf);
  if (pool == nullptr || len == 0) {
    const int32_t n = len == 0 ? 0 : DoHardRead(handle, pos, buf, len);
    return n >= 0 && static_cast<uint32_t>(n) >= len ? static_cast<int32_t>(len) : -1;
  }
  const int64_t end = int64_t{pos} + len;
  const int32_t objectSize = ObjectSize();
  int32_t skip = 0;
  int32_t taken = 0;
  missed_.clear();

  {
    tPoolLock lock(*pool);
    tPagePool pages(*pool);
    if (!pages.IsSetUp()) pages.SetUp();
    if (char* d = pages.FindObject(Number())) {
      pages.UpDateObjStat(d, objectSize);
      skip = Get32(d + kObjSkipOffset);
    }
    for (int64_t cur = pos; cur < end;) {
      const int32_t page = static_cast<int32_t>(cur & ~int64_t{kPageValidMask});
      const int32_t off = static_cast<int32_t>(cur - page);
      const int32_t piece = static_cast<int32_t>(std::min<int64_t>(end - cur, kPageSize - off));
      char* dest = out + (cur - pos);
      int32_t at = -1;
      const int32_t slot = FindSlot(pages, page, &at);
      // Only pages that may be cached at all say anything about the hit ratio.
      if (PiecePassesSkip(skip, page)) pages.CountAccess(slot >= 0);
      if (slot < 0) {
        missed_.push_back(
            {static_cast<uint32_t>(cur), static_cast<uint32_t>(piece), page, 0, at, nullptr});
        cur += piece;
        continue;
      }
      char* entry = pages.Entry(slot);
      const int32_t valid = (Get32(entry + kEntryAddressOffset) & kPageValidMask) + 1;
      const int32_t below = std::min(std::max(0, valid - off), piece);
      taken += below;
      if (below > 0) std::memcpy(dest, pages.SlotData(slot) + off, below);
      const int32_t missing = off + piece - valid;
      if (missing > 0) {
        // The rest of the piece lies beyond the slot's valid bytes: read from
        // there on, as far as the object goes when that may be cached too.
        const int32_t from = page + valid;
        int32_t want = std::min(kPageSize - valid, std::max(missing, objectSize - from));
        const int32_t cacheable = std::max(0, std::min(CacheableBytes(handle, from, want), want));
        if (missing > cacheable) want = missing;
        const int32_t n =
            DoHardRead(handle, static_cast<uint32_t>(from), first_, static_cast<uint32_t>(want));
        if (n < want) return -1;
        if (cacheable > 0) {
          std::memcpy(pages.SlotData(slot) + valid, first_, cacheable);
          Put32(entry + kEntryAddressOffset, page + valid + cacheable - 1);
        }
        const int32_t skipped = std::max(0, off - valid);
        std::memcpy(dest + below, first_ + skipped, piece - below);
      }
      pages.UpDateStatistics(entry);
      pages.IncTime(piece);
      cur += piece;
    }
  }
  if (taken > 0) NotifyCacheRead(taken);
  if (missed_.empty()) return static_cast<int32_t>(len);

  // Outside the lock: read what the cache did not hold, and keep the bytes of
  // each page that may be cached for the page-out below.
  int32_t pagesToCache = 0;
  bool offer = false;
  for (tMissed& m : missed_) {
    const int32_t off = static_cast<int32_t>(m.cur) - m.page;
    const int32_t needed = static_cast<int32_t>(std::min<int64_t>(end - m.page, kPageSize));
    int32_t cache = 0;
    if (PiecePassesSkip(skip, m.page)) {
      ++pagesToCache;
      const int32_t ask = std::max(needed, std::min(kPageSize, objectSize - m.page));
      cache = std::max(0, std::min(CacheableBytes(handle, m.page, ask), ask));
    }
    const int32_t hold = cache > 0 ? std::max(cache, needed) : 0;
    char* dest = out + (m.cur - pos);
    if (off != 0 || static_cast<int32_t>(m.size) < hold) {
      // Only the first piece starts inside its page, and only the last one
      // ends before its page's end.
      char* block = m.cur == pos ? first_ : last_;
      const int32_t want = std::max(hold, needed);
      const int32_t n =
          DoHardRead(handle, static_cast<uint32_t>(m.page), block, static_cast<uint32_t>(want));
      if (n < want) return -1;
      std::memcpy(dest, block + off, m.size);
      m.data = block;
    } else {
      const int32_t n = DoHardRead(handle, m.cur, dest, m.size);
      if (n < static_cast<int32_t>(m.size)) return -1;
      m.data = dest;
    }
    m.cache = cache;
    offer = offer || cache > 0;
  }

  if (offer) {
    tPoolLock lock(*pool);
    tPagePool pages(*pool);
    for (const tMissed& m : missed_) {
      if (m.cache <= 0) continue;
      pages.IncTime(m.cache);
      pages.PageOut(Number(), m.page, m.cache, m.data, pagesToCache, m.at);
    }
  }
  return static_cast<int32_t>(len);
}
