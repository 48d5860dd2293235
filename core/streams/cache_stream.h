// `TVAStream`: a page cache between a program and a slow stream (its base).
// It keeps Count pages of the slow stream in the slots of a page store (slot
// k holds its page at bytes k * PageSize of the store), reads and writes the
// slow stream in whole pages only (the last page by its exact length), and
// replaces the page used least often (TLRU in use-count mode).
//
// Write-back mode (the default): writes go to the slot and mark it dirty;
// dirty pages reach the slow stream when their slot is given up, on a flush
// message (Flush of stream_routines.h) and when the cache is freed. Before a
// dirty page is written, the run of cached dirty pages just below it is
// written first, in ascending order. Write-through mode: writes go to the
// slow stream at once and refresh a cached copy; no slot is ever dirty.
//
// Bytes of a slot beyond its page's end are kept zero, so a region that was
// never written (a gap after a seek past the end, a size grown by SetSize)
// reads as zeros. A page is marked clean only after its write succeeded.
#pragma once

#include <cstdint>

#include "core/streams/lru.h"
#include "core/streams/paged_stream.h"

class TCustomMemoryStream;

class TVAStream : public TPGStream {
  KALO_CLASS(TVAStream, TPGStream)
 public:
  // Raises EError "Недоступное количество ресурсов - %d" (marked for the
  // log) when Count lies outside 1 .. 8190, EStreamError when PageSize is not
  // positive.
  static void CheckGeometry(int32_t Count, int32_t PageSize);

  // A cache of Count slots of PageSize bytes over Base. Takes PageStore,
  // which must hold Count * PageSize bytes, and Base (freed with the cache
  // unless KeepBase is set). On failure PageStore is freed and Base stays the
  // caller's. A memory page store moves pages straight between its memory
  // and the slow stream.
  TVAStream(TStream* Base, TStream* PageStore, int32_t PageSize, int32_t Count);
  // Writes the dirty pages back unless the base is gone; a failure there is
  // logged and those pages are lost (Flush first to see it).
  ~TVAStream() override;

  bool WriteThrough() const { return writeThrough_; }
  void SetWriteThrough(bool Value) { writeThrough_ = Value; }
  // When set, freeing the cache first detaches and frees the base, ignoring
  // its errors, and writes nothing back (a temporary file that dies anyway).
  void SetDiscardBaseOnFree(bool Value) { discardBaseOnFree_ = Value; }
  const TLRU& Slots() const { return *lru_; }

  // No clamping: the position may stand anywhere; reads there return 0 and
  // writes grow the stream. In write-through mode the slow stream is moved
  // the same way. An unknown origin raises EStreamError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // The slow stream's size changes at once; cached pages beyond the new end
  // are dropped, dirty or not.
  void SetSize(int64_t NewSize) override;
  // As TPGStream::Read, but a run of whole pages that no slot holds comes
  // from the slow stream with one read straight into Buffer, and each of its
  // pages then takes a slot as if it had been loaded by itself (the same
  // slots, the same write-backs, the same order). A large read thus costs
  // one call to the slow stream, not one per page.
  int32_t Read(void* Buffer, int32_t Count) override;
  void ReadPage(const tPageRequest& Request, void* Buffer) override;
  void WritePage(const tPageRequest& Request, const void* Buffer) override;

  // Writes every dirty page back (nothing in write-through mode).
  void FlushPages();

 protected:
  // Answers the flush message with FlushPages.
  void StandardDispatch(void* message) override;

 private:
  char* SlotMemory(int32_t Slot) const;
  // Fills the slot with page Page of the slow stream; bytes the slow stream
  // does not have become zero.
  void LoadPage(int32_t Slot, int64_t Page);
  void SavePage(int32_t Slot, int64_t Page);
  // The number of pages from Page on, at most MaxBytes in all, that are
  // whole in the slow stream and held by no slot; *Bytes gets their size.
  int64_t UncachedRun(int64_t Page, int64_t MaxBytes, int32_t* Bytes);
  // Reads Count such pages from Page on into Buffer with one read and
  // gives each a slot.
  void ReadRun(int64_t Page, int64_t Count, char* Buffer, int32_t Bytes);
  // Reads up to Count bytes at Pos of the slow stream into Buffer; bytes it
  // does not have become zero.
  void ReadSlow(int64_t Pos, char* Buffer, int32_t Count);
  // Writes the slot's page back with the dirty run below it.
  void WriteDirtyRun(int32_t Slot);
  // Copies between a slot and a buffer (the store's memory or the store).
  void ToSlot(int32_t Slot, int32_t Offset, const void* Buffer, int32_t Count);
  void FromSlot(int32_t Slot, int32_t Offset, void* Buffer, int32_t Count);

  TStream* store_ = nullptr;
  TCustomMemoryStream* memoryStore_ = nullptr;  // store_ when it is one
  TLRU* lru_ = nullptr;
  int64_t position_ = 0;
  // The slow stream's size as this cache last made or saw it.
  int64_t slowSize_ = 0;
  bool writeThrough_ = false;
  bool discardBaseOnFree_ = false;
};
