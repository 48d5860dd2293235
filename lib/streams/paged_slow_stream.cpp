// The slot table, the paging base and the page cache over a slow stream
// (paged_slow_stream.h).
#include "lib/streams/paged_slow_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/streams/page_walk.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/logging.h"

namespace {
// Serves random access to a slow stream from a fixed number of pages kept in a second stream.
// Calls enter at the paging base, where Walk cuts the range at page ends and hands each piece to
// ReadPage or WritePage. These find a slot through the slot table and copy between cache and
// caller, loading and evicting pages on the way. Without write-through, a changed page stays dirty
// in its slot until it is written back. The logical position_ is separate from the slow stream's
// own position, so page transfers seek before they read or write.
constexpr int64_t kMaxInt = std::numeric_limits<int32_t>::max();
}  // namespace

// --- tLRU ---

tLRU::tLRU(int32_t Count, bool ByTime) : byTime_(ByTime) { SetCount(Count); }

void tLRU::SetCount(int32_t N) {
  if (frozen_) return;
  count_ = std::max(N, 0);
  clock_ = 0;
  // Three rows lie one after another. With 3 slots, cells 0-2 are weights, 3-5 ids and 6-8 flags,
  // and only the middle row is then set to -1.
  cells_.assign(static_cast<size_t>(count_) * 3, 0);
  std::fill(cells_.begin() + count_, cells_.begin() + 2 * count_, -1);
}

int32_t tLRU::Cell(int32_t Row, int32_t Slot) const {
  if (Slot < 0 || Slot >= count_) return -1;
  return cells_[static_cast<size_t>(Row) * count_ + Slot];
}

void tLRU::SetCell(int32_t Row, int32_t Slot, int32_t Value) {
  if (Slot < 0 || Slot >= count_) return;
  cells_[static_cast<size_t>(Row) * count_ + Slot] = Value;
}

bool tLRU::Wanted(int32_t Key, int32_t& Slot) const {
  Slot = -1;
  for (int32_t i = 0; i < count_; ++i) {
    if (GetResID(i) == Key) {
      Slot = i;
      return false;
    }
    // The strict comparison keeps the lowest slot on a tie: weights 3, 1, 1 give slot 1.
    if (Slot < 0 || GetWeight(i) < GetWeight(Slot)) Slot = i;
  }
  return true;
}

// Weights 5, 3, 0 become 2, 1, 0, and the clock restarts at 3 in count mode or 2 in time mode. The
// cap keeps it below the limit that triggers the next rescale.
void tLRU::Rescale() {
  int64_t clock = 0;
  for (int32_t i = 0; i < count_; ++i) {
    const int32_t w = cells_[i] / 2;
    cells_[i] = w;
    clock = byTime_ ? std::max<int64_t>(clock, w) : clock + w;
  }
  clock_ = static_cast<uint32_t>(std::min(clock, kMaxInt - 1));
}

void tLRU::AccessAccepted(int32_t Slot, int32_t Key) {
  if (Slot < 0 || Slot >= count_) return;
  // Emptying a slot neither advances the clock nor touches the flags, so callers clear those
  // themselves.
  if (Key == -1) {
    cells_[Slot] = 0;
  } else {
    // No weight exceeds the clock, so holding the clock below the 32-bit maximum also keeps each
    // weight in range.
    if (clock_ >= kMaxInt) Rescale();
    cells_[Slot] = byTime_ ? static_cast<int32_t>(clock_) : cells_[Slot] + 1;
    ++clock_;
  }
  SetResID(Slot, Key);
}

// --- tPGStream ---

tPGStream::tPGStream(int32_t PageSize) : pageSize_(PageSize) {
  if (PageSize < 1) IOError(EStreamError(_SBadPageGeometry));
}

void tPGStream::SetGeometry(int32_t size) {
  size = std::max(size, 0);
  pageCount_ = size / pageSize_;
  lastBytes_ = size % pageSize_;
  // With pages of 4096 bytes, size 10000 gives 3 pages with 1808 bytes in the last, and 8192 gives
  // 2 full pages. Size 0 takes the other branch and gives one page of 0 bytes.
  if (lastBytes_ == 0 && pageCount_ > 0) {
    lastBytes_ = pageSize_;
  } else {
    ++pageCount_;
  }
}

int32_t tPGStream::GetSize() { return (pageCount_ - 1) * pageSize_ + lastBytes_; }

int32_t tPGStream::PageLength(int32_t page) const {
  if (page < 0 || page >= pageCount_) return 0;
  return page == pageCount_ - 1 ? lastBytes_ : pageSize_;
}

bool tPGStream::PageNum(int32_t position, trActPar& Par) const {
  const int32_t size = (pageCount_ - 1) * pageSize_ + lastBytes_;
  if (position < 0 || position >= size) return false;
  // With 4096-byte pages and a full page 1, position 5000 gives page 1, offset 904 and count 3192.
  Par.Page = position / pageSize_;
  Par.Offset = position % pageSize_;
  Par.Count = PageLength(Par.Page) - Par.Offset;
  return true;
}

template <class Step>
void tPGStream::Walk(int32_t count, Step&& step) {
  const auto locate = [this](int64_t position, trActPar& par) {
    return PageNum(static_cast<int32_t>(position), par);
  };
  const bool walked =
      WalkPages<trActPar>(position_, count, locate, [&](const trActPar& par, int64_t done) {
        step(par, done);
        // Advances only after the step has returned, so when a step throws, the position still
        // stands at the piece that failed.
        position_ += par.Count;
      });
  if (!walked) IOError(EStreamError(_SPageAbsent));
}

int32_t tPGStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  auto* p = static_cast<char*>(buffer);
  Walk(count, [&](const trActPar& par, int64_t done) { ReadPage(par, p + done); });
  return count;
}

int32_t tPGStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int64_t end = int64_t{position_} + count;
  if (position_ < 0 || end > kMaxInt) IOError(EStreamError(_SWriteError));
  // Must precede the walk, since PageNum rejects positions beyond the size. With size 10000, a
  // write of 3000 bytes at 9000 expands by 2000.
  if (end > GetSize()) Expand(static_cast<int32_t>(end - GetSize()));
  const auto* p = static_cast<const char*>(buffer);
  Walk(count, [&](const trActPar& par, int64_t done) { WritePage(par, p + done); });
  return count;
}

void tPGStream::Truncate() { SetGeometry(position_); }

void tPGStream::Expand(int32_t N) { SetGeometry(GetSize() + N); }

// --- tVAStream ---

namespace {

// Checked before the base takes anything, so a bad geometry frees nothing.
int32_t CheckedPageSize(int32_t PageSize, int32_t PageCount) {
  // The product is taken in 64 bits. Later slot offsets are computed in 32 bits and rely on this
  // limit.
  if (PageSize < 1 || PageCount < 1 || int64_t{PageSize} * PageCount > kMaxInt) {
    EStreamError(_SBadPageGeometry).Raise();
  }
  return PageSize;
}

}  // namespace

// The slot table starts empty and in count mode, so pages are loaded on first use and the least
// frequently used one gives way.
tVAStream::tVAStream(tStream* Slow, tStream* Cache, int32_t PageSize, int32_t PageCount)
    : tPGStream(CheckedPageSize(PageSize, PageCount)),
      slow_(Slow),
      cache_(Cache),
      lru_(MakeOwned<tLRU>(PageCount, false)),
      page_(static_cast<size_t>(PageSize)) {
  position_ = slow_->Position();
  SetGeometry(slow_->Size());
}

tVAStream::~tVAStream() {
  // Writing back reads the cache and writes the slow stream, so it has to happen before either is
  // freed.
  if (slow_ != nullptr && cache_ != nullptr && lru_ != nullptr) {
    // The caller flushes explicitly when it must know.
    LogFailureOf("Страницы кэша потока не записаны", [&] { Flush(); });
  }
  if (ownsSlow_) FreeObject(slow_);
  FreeObject(cache_);
}

void tVAStream::CacheTransfer(int32_t slot, int32_t offset, void* buffer, int32_t count,
                              bool toCache) {
  // With 4096-byte pages, slot 2 and offset 100 lead to cache position 8292.
  cache_->Seek(slot * PageSize() + offset, soFromBeginning);
  if (toCache) {
    cache_->WriteBuffer(buffer, count);
  } else {
    cache_->ReadBuffer(buffer, count);
  }
}

int32_t tVAStream::SlotFor(int32_t page) {
  int32_t slot;
  if (!lru_->Wanted(page, slot)) return slot;
  // Runs before the id is cleared, because FlushPage finds the page by its id, and before page_ is
  // filled, because FlushPage uses the same scratch space.
  FlushPage(slot);
  // The slot stays empty until the caller records the new page after loading. A failed load
  // therefore never leaves an id on bytes that do not belong to it, and the new page starts
  // counting from 0.
  lru_->AccessAccepted(slot, -1);
  lru_->SetResFlag(slot, 0);
  const int64_t start = int64_t{page} * PageSize();
  // With 4096-byte pages and 5000 bytes in the slow stream, a full page 1 loads 904 bytes. Page 2,
  // added by Expand but not yet written, loads none and reads as zeros.
  const int32_t stored =
      static_cast<int32_t>(std::clamp<int64_t>(slow_->Size() - start, 0, PageLength(page)));
  std::fill(page_.begin(), page_.end(), 0);
  if (stored > 0) {
    slow_->Seek(static_cast<int32_t>(start), soFromBeginning);
    slow_->ReadBuffer(page_.data(), stored);
  }
  CacheTransfer(slot, 0, page_.data(), PageSize(), true);
  return slot;
}

void tVAStream::ReadPage(const trActPar& Par, void* Buffer) {
  const int32_t slot = SlotFor(Par.Page);
  lru_->AccessAccepted(slot, Par.Page);
  CacheTransfer(slot, Par.Offset, Buffer, Par.Count, false);
}

void tVAStream::WritePage(const trActPar& Par, const void* Buffer) {
  void* bytes = const_cast<void*>(Buffer);  // CacheTransfer only reads it when writing
  if (writeThrough_) {
    slow_->Seek(Par.Page * PageSize() + Par.Offset, soFromBeginning);
    slow_->WriteBuffer(Buffer, Par.Count);
    int32_t slot;
    // Refreshes a copy that is already cached; a page that is absent is not loaded for the write.
    if (!lru_->Wanted(Par.Page, slot)) {
      CacheTransfer(slot, Par.Offset, bytes, Par.Count, true);
      lru_->AccessAccepted(slot, Par.Page);
    }
    return;
  }
  const int32_t slot = SlotFor(Par.Page);
  CacheTransfer(slot, Par.Offset, bytes, Par.Count, true);
  lru_->SetResFlag(slot, lru_->GetResFlag(slot) | tLRU::kDirty);
  lru_->AccessAccepted(slot, Par.Page);
}

void tVAStream::FlushPage(int32_t Slot) {
  const int32_t page = lru_->GetResID(Slot);
  if (page < 0 || (lru_->GetResFlag(Slot) & tLRU::kDirty) == 0) return;
  auto dirtySlot = [this](int32_t p, int32_t& s) {
    return !lru_->Wanted(p, s) && (lru_->GetResFlag(s) & tLRU::kDirty) != 0;
  };
  // Steps back over cached dirty neighbours. With pages 3, 4 and 5 dirty, flushing 5 writes 3, 4,
  // 5, while flushing 4 writes 3, 4 and leaves 5 dirty.
  int32_t first = page;
  int32_t s;
  while (first > 0 && dirtySlot(first - 1, s)) --first;
  for (int32_t p = first; p <= page; ++p) {
    // Called only to get the slot; the scan above has shown that the page is cached.
    lru_->Wanted(p, s);
    const int32_t length = PageLength(p);
    CacheTransfer(s, 0, page_.data(), length, false);
    slow_->Seek(p * PageSize(), soFromBeginning);
    slow_->WriteBuffer(page_.data(), length);
    // Cleared after the write, so a page whose write raises stays dirty and can be tried again.
    lru_->SetResFlag(s, lru_->GetResFlag(s) & ~tLRU::kDirty);
  }
}

void tVAStream::Flush() {
  if (!writeThrough_) {
    for (int32_t slot = 0; slot < lru_->Count(); ++slot) FlushPage(slot);
  }
  slow_->Flush();
}

int32_t tVAStream::Seek(int32_t offset, int16_t origin) {
  int64_t target = position_;
  switch (origin) {
    case soFromBeginning:
      target = offset;
      break;
    case soFromCurrent:
      target = int64_t{position_} + offset;
      break;
    case soFromEnd:
      target = int64_t{GetSize()} + offset;
      break;
    default:
      break;
  }
  // The sum was formed in 64 bits and is limited here, so an extreme offset cannot wrap the
  // position.
  position_ = static_cast<int32_t>(std::clamp<int64_t>(target, -kMaxInt, kMaxInt));
  if (writeThrough_) slow_->Seek(offset, origin);
  return position_;
}

void tVAStream::Truncate() {
  const int32_t end = std::max(position_, 0);
  // Cut first, so that FlushPage writes only what remains: cutting at 5000 with 4096-byte pages
  // writes 904 bytes of page 1. Cached pages after it are dropped unwritten.
  SetGeometry(end);
  const int32_t lastPage = PageCount() - 1;
  for (int32_t slot = 0; slot < lru_->Count(); ++slot) {
    const int32_t page = lru_->GetResID(slot);
    // Also skips empty slots, since their id -1 is below any last page number.
    if (page < lastPage) continue;
    // The page holding the new end keeps its bytes before the cut; its tail
    // must read as zero if the stream grows again, so it is reloaded later.
    if (page == lastPage) FlushPage(slot);
    lru_->AccessAccepted(slot, -1);
    lru_->SetResFlag(slot, 0);
  }
  slow_->Seek(end, soFromBeginning);
  slow_->Truncate();
}

void tVAStream::InvalidateCache() {
  position_ = slow_->Position();
  const int32_t slots = lru_->Count();
  const bool frozen = lru_->Frozen();
  // SetCount does nothing on a frozen table, so the freeze is lifted for the reset and then
  // restored.
  lru_->SetFrozen(false);
  lru_->SetCount(slots);
  lru_->SetFrozen(frozen);
  SetGeometry(slow_->Size());
}

// --- BuildStream ---

bool BuildStream(tStream*& Stream, int32_t PageCount, int32_t PageSize, bool OwnsSlow,
                 bool WriteThrough) {
  // Checked before the multiplication below, which is done in 32 bits.
  CheckedPageSize(PageSize, PageCount);
  Owned<tMemoryStream> cache = MakeOwned<tMemoryStream>();
  cache->SetSize(PageSize * PageCount);
  auto* paged = new tVAStream(Stream, cache.get(), PageSize, PageCount);
  // Ownership is given up only once the constructor has succeeded; if it throws, the smart pointer
  // still frees the cache.
  cache.release();
  paged->SetOwnsSlow(OwnsSlow);
  paged->SetWriteThrough(WriteThrough);
  Stream = paged;
  return true;
}
