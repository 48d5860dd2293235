// Streams that hold their data in pages: the abstract `tPGStream`, the
// memory stream `tRamStream`, the slot table `tLRU` with least-used
// replacement, and `tVAStream`, a page cache kept in a fast stream over a
// slow one (typically a file), writing back or through. `BuildStream` puts
// such a cache over any stream in one call.
//
// Page geometry: size = page size x (page count - 1) + last fill; an empty
// stream has one page with fill 0. Position p lies in page p div page size
// at offset p mod page size. Sizes and positions count elements.
//
// The virtual stream keeps page k of its data, when cached, in slot s of the
// fast stream at elements s x page size ..; a dirty slot holds data not yet
// in the slow stream. Runs of consecutive dirty pages are written in
// ascending order, so that a file is written sequentially.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/objects/line_buffer.h"
#include "lib/objects/stream.h"

namespace objlib {

// One page operation.
struct trActPar {
  int32_t Page = 0;
  uint16_t Offset = 0;  // elements into the page
  uint16_t Count = 0;   // elements from there to the end of the page's data
};

class tPGStream : public tStream {
  KALO_CLASS(tPGStream, tStream)
 public:
  // One empty page. A page size of 0 is stream error -2.
  tPGStream(uint16_t pageSize, uint16_t elementSize);

  uint16_t PageSize() const { return pageSize_; }
  int32_t PageCount() const { return pageCount_; }
  uint16_t LastFill() const { return lastFill_; }

  // False when the position lies at or beyond the size.
  bool PageNum(int32_t position, trActPar& par);
  // Page by page through ReadPage; no page for a position is error -3.
  void Read(void* buffer, uint16_t count) override;
  // Expands over the end first, then page by page through WritePage; no
  // page for a position is error -4.
  void Write(const void* buffer, uint16_t count) override;
  // Size := position, the geometry recomputed.
  void Truncate() override;

  virtual void ReadPage(const trActPar& par, void* buffer) = 0;
  virtual void WritePage(const trActPar& par, const void* buffer) = 0;
  // Grows the size by `count` elements; beyond 2147483647 is error -8.
  virtual void Expand(int32_t count);

 protected:
  // Size := `size` and the page count and last fill that go with it.
  void SetGeometry(int32_t size);

  uint16_t pageSize_;
  int32_t pageCount_ = 1;
  uint16_t lastFill_ = 0;
};

// Pages in memory, each of page size x element size bytes, zero when new.
// The page table is a line buffer of page pointers, which holds at most
// 8189 pages: growing beyond that is error -4.
class tRamStream : public tPGStream {
  KALO_CLASS(tRamStream, tPGStream)
 public:
  // Allocates `pages` pages (at least one) for a stream that starts empty.
  // A failed allocation is error -2 (info 1 when a table entry stayed empty).
  tRamStream(int32_t pages, uint16_t pageSize, uint16_t elementSize = 1);
  ~tRamStream() override;
  tRamStream(const tRamStream&) = delete;
  tRamStream& operator=(const tRamStream&) = delete;

  // Pages allocated, in use or not.
  int32_t AllocatedPages() const { return table_ == nullptr ? 0 : LineCount(table_); }

  void ReadPage(const trActPar& par, void* buffer) override;
  void WritePage(const trActPar& par, const void* buffer) override;
  // Allocates the pages the new size needs; failure is error -4.
  void Expand(int32_t count) override;
  // Frees the pages beyond the new page count (failure: error -1). A
  // position beyond the size expands to it instead.
  void Truncate() override;
  // Expands to position + count first; then the position's bytes, offset
  // and the elements left in its page.
  void GetAddrParam(int32_t position, trAddrParam& param, uint16_t count) override;

 private:
  uint8_t* Page(int32_t page);
  // Allocates the table entries 1 .. pages that are still empty; false when
  // the table cannot grow or a page cannot be allocated.
  bool AllocatePages(int32_t pages);
  void FreePages(int32_t from);

  PLine table_ = nullptr;
};

// A slot table with least-used replacement.
class tLRU : public tSObject {
  KALO_CLASS(tLRU, tSObject)
 public:
  static constexpr int kMaxSlots = 8190;
  static constexpr uint16_t kDirty = 0x0001;

  // Mode 0 counts accesses; any other value stamps the last access.
  tLRU(int slots, uint8_t mode);

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  uint16_t Clock() const { return clock_; }
  // Above 8190 (or negative) raises EError "Недоступное количество ресурсов
  // - %d" (logged). Otherwise every slot is free with usage and flags 0.
  void ReInit(int slots);
  // False with the slot that holds `id`; else true with the first slot of
  // the smallest usage (-1 when there are no slots).
  bool Wanted(int32_t id, int& slot) const;
  // Records an access of `id` in the slot and gives it the slot; id -1 only
  // frees the slot.
  void AccessAccepted(int slot, int32_t id);
  // Adds n accesses to the slot and to the clock.
  void ExtraAccess(int slot, uint16_t n);

  // A slot outside the table raises EError.
  int32_t GetResID(int slot) const { return At(slot).Id; }
  void SetResID(int slot, int32_t id) { At(slot).Id = id; }
  uint16_t GetResFlag(int slot) const { return At(slot).Flags; }
  void SetResFlag(int slot, uint16_t flags) { At(slot).Flags = flags; }
  uint16_t GetUsage(int slot) const { return At(slot).Usage; }

 private:
  struct Slot {
    int32_t Id = -1;
    uint16_t Flags = 0;
    uint16_t Usage = 0;
  };
  Slot& At(int slot);
  const Slot& At(int slot) const;
  // The clock restarts at 32768 and every usage is halved, keeping order.
  void Halve();

  std::vector<Slot> slots_;
  uint16_t clock_ = 0;
  uint8_t mode_;
};

class tVAStream : public tPGStream {
  KALO_CLASS(tVAStream, tPGStream)
 public:
  // The message number the virtual stream answers.
  static constexpr uint16_t kMessage = 32767;
  static constexpr uint8_t kKindAsk = 14;        // answer word := 1
  static constexpr uint8_t kKindDropPages = 15;  // free all slots unwritten

  // Owns `fast` and, unless stream mode bit 3 is set, `slow`; on failure
  // neither is freed. A nil stream raises EError (logged), fewer than one
  // slot or a fast stream of another element size stream error -2. The
  // element size and position are the slow stream's.
  tVAStream(tStream* slow, tStream* fast, uint16_t pageSize, int slots);
  // Writes the dirty pages back (a failure is only logged), then frees.
  ~tVAStream() override;
  tVAStream(const tVAStream&) = delete;
  tVAStream& operator=(const tVAStream&) = delete;

  tStream* Slow() const { return slow_; }
  tStream* Fast() const { return fast_; }
  tLRU& Slots() { return *lru_; }

  void ReadPage(const trActPar& par, void* buffer) override;
  void WritePage(const trActPar& par, const void* buffer) override;
  // Writes every dirty page back, then flushes the slow stream.
  void Flush() override;
  // The same as Flush.
  void ReInit(int /*slots*/) { Flush(); }
  // Writes dirty pages back, frees every slot and takes the size from the
  // slow stream again.
  void Reset() override;
  void Seek(int32_t position) override;
  void Truncate() override;
  void UpDateNotify(int32_t position, int32_t count) override;
  void GetAddrParam(int32_t position, trAddrParam& param, uint16_t count) override;
  void Lock(int32_t position, int32_t count) override;
  void Unlock(int32_t position, int32_t count) override;
  [[noreturn]] void RaiseException(int code, int32_t info) override;
  // Writes the slot's page back when dirty, after the run of cached dirty
  // pages just before it.
  void FlushPage(int slot);

 protected:
  // Messages of number 32767 (tSMessage, subjects.h).
  void StandardDispatch(void* message) override;

 private:
  bool WriteThrough() const { return (streamMode_ & kSmWriteThrough) != 0; }
  // Elements of data in `page` under the current geometry.
  int32_t PageLength(int32_t page) const;
  // The slot holding `page`, or -1.
  int CachedSlot(int32_t page) const;
  // A slot for `page`: the one holding it, or the least used one, flushed
  // and filled from the slow stream. Records the access.
  int LoadPage(int32_t page);
  // Copies the page's data that the slow stream holds into the slot and
  // zero-fills the rest of the page.
  void FillSlot(int slot, int32_t page);
  void FlushAll();
  void FreeAllSlots();

  tStream* slow_;
  tStream* fast_;
  Owned<tLRU> lru_;
};

// Replaces `stream` by a virtual stream over it whose cache is a memory
// stream of pages x pageSize elements. On failure `stream` is unchanged and
// the error passes on.
void BuildStream(tStream*& stream, int pages, uint16_t pageSize);
bool IsVirtualStream(const tStream* stream);
// When `stream` is virtual: writes its dirty pages back (errors pass on,
// leaving it virtual), frees it without its slow stream and replaces the
// variable by the slow stream.
void DevirtualizeStream(tStream*& stream);

}  // namespace objlib
