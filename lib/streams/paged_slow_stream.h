// A page cache in front of a slow tStream: `tLRU`, a slot table with
// least-used replacement; `tPGStream`, the paging base that splits positions
// into page and offset; `tVAStream`, which keeps a few fixed-size pages of
// the slow stream in a second (cache) stream; and `BuildStream`, which wraps
// a stream in place.
//
// Page geometry: size = (page count - 1) x page size + bytes in the last
// page; an empty stream has one page of 0 bytes. Slot S of the cache holds
// its page at cache offset S x page size; bytes of a cached page beyond the
// page's length are always zero. Runs of consecutive dirty pages are written
// back in ascending order, so that a file is written sequentially.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/streams/stream.h"
#include "platform/rtl/object.h"

inline constexpr char _SPageAbsent[] = "Страница отсутствует";
inline constexpr char _SBadPageGeometry[] = "Недопустимые размер или число страниц кэша";

// Slot table: per slot a weight, a resource id (-1 = empty) and flags.
class tLRU : public TObject {
  KALO_CLASS(tLRU, TObject)
 public:
  static constexpr int32_t kDirty = 1;

  // `Count` empty slots (a negative count gives none). ByTime true stamps a
  // slot with the clock on each access (least recently used goes first);
  // false counts accesses (least frequently used goes first).
  tLRU(int32_t Count, bool ByTime);

  // Unless frozen: N empty slots, clock 0, weights and flags 0.
  void SetCount(int32_t N);
  int32_t Count() const { return count_; }
  void SetFrozen(bool Frozen) { frozen_ = Frozen; }
  bool Frozen() const { return frozen_; }
  uint32_t Clock() const { return clock_; }

  // False with the slot that holds `Key`; else true with the first slot of
  // the smallest weight, which the caller must load (-1 without slots).
  bool Wanted(int32_t Key, int32_t& Slot) const;
  // Records an access and gives the slot to `Key`; Key -1 only empties the
  // slot and zeroes its weight. Out-of-range slots are ignored.
  void AccessAccepted(int32_t Slot, int32_t Key);

  // Out-of-range slots read as -1 and are not written.
  int32_t GetWeight(int32_t Slot) const { return Cell(0, Slot); }
  int32_t GetResID(int32_t Slot) const { return Cell(1, Slot); }
  void SetResID(int32_t Slot, int32_t Id) { SetCell(1, Slot, Id); }
  int32_t GetResFlag(int32_t Slot) const { return Cell(2, Slot); }
  void SetResFlag(int32_t Slot, int32_t Flags) { SetCell(2, Slot, Flags); }

 private:
  int32_t Cell(int32_t Row, int32_t Slot) const;
  void SetCell(int32_t Row, int32_t Slot, int32_t Value);
  // Halves every weight; the clock restarts at their sum (count mode) or
  // their maximum (time mode).
  void Rescale();

  uint32_t clock_ = 0;
  bool byTime_;
  bool frozen_ = false;
  int32_t count_ = 0;
  std::vector<int32_t> cells_;  // N weights, N ids, N flags
};

// One page operation: the page, the offset in it and the bytes from the
// offset to the end of the page's data (or the part of them to transfer).
struct trActPar {
  int32_t Page = 0;
  int32_t Offset = 0;
  int32_t Count = 0;
};

class tPGStream : public tStream {
  KALO_CLASS(tPGStream, tStream)
 public:
  // One empty page. A page size below 1 raises EStreamError.
  explicit tPGStream(int32_t PageSize);

  int32_t PageSize() const { return pageSize_; }
  int32_t PageCount() const { return pageCount_; }
  int32_t LastPageBytes() const { return lastBytes_; }

  int32_t GetSize() override;
  // Page by page through ReadPage; a position at or beyond the size raises
  // EStreamError "Страница отсутствует". Returns `count` (0 when negative).
  int32_t Read(void* buffer, int32_t count) override;
  // Grows the size over the end first (Expand), then page by page through
  // WritePage. A stream that would pass 2^31 - 1 bytes raises EStreamError.
  int32_t Write(const void* buffer, int32_t count) override;
  // Size := position.
  void Truncate() override;

  virtual void ReadPage(const trActPar& Par, void* Buffer) = 0;
  virtual void WritePage(const trActPar& Par, const void* Buffer) = 0;
  // Grows the size by N bytes.
  virtual void Expand(int32_t N);

 protected:
  // False when the position lies outside the data.
  bool PageNum(int32_t position, trActPar& Par) const;
  // Moves `count` bytes from the position page by page through `step`
  // (request, bytes done so far), advancing the position after each page.
  template <class Step>
  void Walk(int32_t count, Step&& step);
  // Bytes of data in `page` (0 beyond the last page).
  int32_t PageLength(int32_t page) const;
  // Page count and last-page bytes for `size` bytes.
  void SetGeometry(int32_t size);

  int32_t position_ = 0;

 private:
  int32_t pageSize_;
  int32_t pageCount_ = 1;
  int32_t lastBytes_ = 0;
};

class tVAStream : public tPGStream {
  KALO_CLASS(tVAStream, tPGStream)
 public:
  // Takes `Cache`, which must hold PageCount x PageSize bytes, and uses
  // `Slow`, which it frees only when OwnsSlow is set. Geometry and position
  // come from the slow stream. A page size or slot count below 1, or a cache
  // above 2^31 - 1 bytes, raises EStreamError and takes neither stream.
  tVAStream(tStream* Slow, tStream* Cache, int32_t PageSize, int32_t PageCount);
  // Writes dirty pages back (a failure is swallowed: a destructor never
  // throws), then frees the cache and, when owned, the slow stream.
  ~tVAStream() override;
  tVAStream(const tVAStream&) = delete;
  tVAStream& operator=(const tVAStream&) = delete;

  tStream* Slow() const { return slow_; }
  tStream* Cache() const { return cache_; }
  tLRU& LRU() { return *lru_; }
  bool OwnsSlow() const { return ownsSlow_; }
  void SetOwnsSlow(bool Value) { ownsSlow_ = Value; }
  bool WriteThrough() const { return writeThrough_; }
  void SetWriteThrough(bool Value) { writeThrough_ = Value; }

  void ReadPage(const trActPar& Par, void* Buffer) override;
  void WritePage(const trActPar& Par, const void* Buffer) override;
  // Origins 0, 1, 2; in write-through mode the slow stream is sought too.
  int32_t Seek(int32_t offset, int16_t origin) override;
  // Writes every dirty page back, then flushes the slow stream.
  void Flush() override;
  // Cuts the slow stream and the size at the position; cached pages beyond
  // the end are dropped.
  void Truncate() override;
  // Writes the slot's page back when dirty, after the run of cached dirty
  // pages just before it.
  void FlushPage(int32_t Slot);
  // Drops every cached page (unwritten changes are lost) and takes position
  // and size from the slow stream again.
  void InvalidateCache();

 private:
  // The slot holding `page`, loading it when needed (the victim is written
  // back first). Loads only what the slow stream holds; the rest is zero.
  int32_t SlotFor(int32_t page);
  void CacheTransfer(int32_t slot, int32_t offset, void* buffer, int32_t count, bool toCache);

  tStream* slow_;
  tStream* cache_;
  Owned<tLRU> lru_;
  bool ownsSlow_ = false;
  bool writeThrough_ = false;
  std::vector<char> page_;  // one page of scratch space
};

// Replaces `Stream` by a tVAStream over it whose cache is a tMemoryStream of
// PageCount x PageSize bytes. On failure `Stream` is unchanged and the error
// passes on; otherwise answers true.
bool BuildStream(tStream*& Stream, int32_t PageCount, int32_t PageSize, bool OwnsSlow,
                 bool WriteThrough);
