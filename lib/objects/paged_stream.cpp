// Paged, memory and virtual streams and the slot table (paged_stream.h).
#include "lib/objects/paged_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/exceptions/exceptions.h"
#include "core/streams/page_walk.h"
#include "lib/objects/subjects.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace objlib {
namespace {

constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();

}  // namespace

// --- tPGStream ---

tPGStream::tPGStream(uint16_t pageSize, uint16_t elementSize)
    : tStream(elementSize), pageSize_(pageSize) {
  if (pageSize == 0) RaiseException(kStInitError, 0);
  SetGeometry(0);
}

void tPGStream::SetGeometry(int32_t size) {
  size_ = size;
  pageCount_ = size / pageSize_;
  lastFill_ = static_cast<uint16_t>(size % pageSize_);
  if (lastFill_ != 0 || pageCount_ < 1) {
    ++pageCount_;
  } else {
    lastFill_ = pageSize_;
  }
}

bool tPGStream::PageNum(int32_t position, trActPar& par) {
  if (position < 0 || position >= size_) return false;
  par.Page = position / pageSize_;
  par.Offset = static_cast<uint16_t>(position % pageSize_);
  par.Count =
      static_cast<uint16_t>((par.Page == pageCount_ - 1 ? lastFill_ : pageSize_) - par.Offset);
  return true;
}

void tPGStream::Read(void* buffer, uint16_t count) {
  auto* p = static_cast<char*>(buffer);
  const bool walked = WalkPages<trActPar>(
      position_, count,
      [this](int64_t pos, trActPar& par) { return PageNum(static_cast<int32_t>(pos), par); },
      [&](const trActPar& par, int64_t done) {
        ReadPage(par, p + done * elementSize_);
        position_ += par.Count;
      });
  if (!walked) RaiseException(kStReadError, 0);
}

void tPGStream::Write(const void* buffer, uint16_t count) {
  const int64_t grow = int64_t{count} + position_ - size_;
  if (grow > 0) {
    if (grow > kMaxSize) RaiseException(kStSizeError, 0);
    Expand(static_cast<int32_t>(grow));
  }
  const auto* p = static_cast<const char*>(buffer);
  const bool walked = WalkPages<trActPar>(
      position_, count,
      [this](int64_t pos, trActPar& par) { return PageNum(static_cast<int32_t>(pos), par); },
      [&](const trActPar& par, int64_t done) {
        WritePage(par, p + done * elementSize_);
        position_ += par.Count;
      });
  if (!walked) RaiseException(kStWriteError, 0);
}

void tPGStream::Expand(int32_t count) {
  if (int64_t{size_} + count > kMaxSize) RaiseException(kStSizeError, 0);
  SetGeometry(size_ + count);
}

void tPGStream::Truncate() { SetGeometry(std::max(position_, 0)); }

// --- tRamStream ---

tRamStream::tRamStream(int32_t pages, uint16_t pageSize, uint16_t elementSize)
    : tPGStream(pageSize, elementSize) {
  pages = std::max(pages, 1);
  try {
    table_ = NewPLine(0, sizeof(uint8_t*), 8);
  } catch (const EError&) {
    RaiseException(kStInitError, 0);
  }
  if (!AllocatePages(pages)) {
    const bool tableShort = AllocatedPages() < pages;
    FreePages(0);
    DisposePLine(table_);
    RaiseException(kStInitError, tableShort ? 0 : 1);
  }
}

tRamStream::~tRamStream() {
  FreePages(0);
  DisposePLine(table_);
}

uint8_t* tRamStream::Page(int32_t page) {
  uint8_t* p;
  std::memcpy(&p, LineItem(table_, page + 1), sizeof p);
  return p;
}

bool tRamStream::AllocatePages(int32_t pages) {
  if (AllocatedPages() < pages && !SetLineLimit(table_, pages, false)) return false;
  const size_t bytes = size_t{pageSize_} * elementSize_;
  for (int32_t i = 0; i < pages; ++i) {
    if (Page(i) != nullptr) continue;
    uint8_t* p = static_cast<uint8_t*>(std::calloc(1, bytes));
    if (p == nullptr) return false;
    std::memcpy(LineItem(table_, i + 1), &p, sizeof p);
  }
  return true;
}

void tRamStream::FreePages(int32_t from) {
  for (int32_t i = from; i < AllocatedPages(); ++i) {
    std::free(Page(i));
    uint8_t* none = nullptr;
    std::memcpy(LineItem(table_, i + 1), &none, sizeof none);
  }
}

void tRamStream::ReadPage(const trActPar& par, void* buffer) {
  std::memcpy(buffer, Page(par.Page) + size_t{par.Offset} * elementSize_,
              size_t{par.Count} * elementSize_);
}

void tRamStream::WritePage(const trActPar& par, const void* buffer) {
  std::memcpy(Page(par.Page) + size_t{par.Offset} * elementSize_, buffer,
              size_t{par.Count} * elementSize_);
}

void tRamStream::Expand(int32_t count) {
  if (count <= 0) return;
  const int32_t old = size_;
  tPGStream::Expand(count);
  if (!AllocatePages(pageCount_)) {
    SetGeometry(old);
    RaiseException(kStWriteError, 0);
  }
}

void tRamStream::Truncate() {
  if (position_ > size_) {
    Expand(position_ - size_);
    return;
  }
  tPGStream::Truncate();
  FreePages(pageCount_);
  if (!SetLineLimit(table_, pageCount_, true)) RaiseException(kStError, 0);
}

void tRamStream::GetAddrParam(int32_t position, trAddrParam& param, uint16_t count) {
  const int64_t end = int64_t{position} + count;
  if (end > size_) {
    if (end > kMaxSize) RaiseException(kStSizeError, 0);
    Expand(static_cast<int32_t>(end - size_));
  }
  trActPar par;
  if (!PageNum(position, par)) {
    param = trAddrParam();
    return;
  }
  param.Offset = static_cast<uint16_t>(par.Offset * elementSize_);
  param.Count = par.Count;
  param.Address = Page(par.Page) + size_t{par.Offset} * elementSize_;
}

// --- tLRU ---

tLRU::tLRU(int slots, uint8_t mode) : mode_(mode) { ReInit(slots); }

void tLRU::ReInit(int slots) {
  if (slots < 0 || slots > kMaxSlots) {
    throw ELog(EError(Format("Недоступное количество ресурсов - %d", slots)), 1);
  }
  slots_.assign(slots, Slot());
}

tLRU::Slot& tLRU::At(int slot) {
  return const_cast<Slot&>(static_cast<const tLRU*>(this)->At(slot));
}

const tLRU::Slot& tLRU::At(int slot) const {
  if (slot < 0 || slot >= SlotCount()) {
    throw ELog(EError(Format("Недоступный номер ресурса - %d", slot)), 1);
  }
  return slots_[slot];
}

bool tLRU::Wanted(int32_t id, int& slot) const {
  for (int i = 0; i < SlotCount(); ++i) {
    if (slots_[i].Id == id) {
      slot = i;
      return false;
    }
  }
  slot = -1;
  for (int i = 0; i < SlotCount(); ++i) {
    if (slot < 0 || slots_[i].Usage < slots_[slot].Usage) slot = i;
  }
  return true;
}

void tLRU::Halve() {
  clock_ = 32768;
  for (Slot& s : slots_) s.Usage /= 2;
}

void tLRU::AccessAccepted(int slot, int32_t id) {
  Slot& s = At(slot);
  if (id != -1) {
    if (clock_ == 65535) {
      Halve();
    } else {
      ++clock_;
    }
    s.Usage = mode_ != 0 ? clock_ : static_cast<uint16_t>(s.Usage + 1);
  }
  s.Id = id;
}

void tLRU::ExtraAccess(int slot, uint16_t n) {
  Slot& s = At(slot);
  // Halving first keeps the order of the other slots; the sums saturate
  // rather than wrap, which would make the busiest slot look idle.
  if (int32_t{clock_} + n > 65535) Halve();
  s.Usage = static_cast<uint16_t>(std::min<int32_t>(65535, int32_t{s.Usage} + n));
  clock_ = static_cast<uint16_t>(std::min<int32_t>(65535, int32_t{clock_} + n));
}

// --- tVAStream ---

tVAStream::tVAStream(tStream* slow, tStream* fast, uint16_t pageSize, int slots)
    : tPGStream(pageSize, slow != nullptr ? slow->ElementSize() : 1), slow_(slow), fast_(fast) {
  if (fast == nullptr) {
    throw ELog(EError("При создании \"виртуального\" потока некорректный \"быстрый\" поток"), 1);
  }
  if (slow == nullptr) {
    throw ELog(EError("При создании \"виртуального\" потока некорректный \"медленный\" поток"), 1);
  }
  // Pages move between the two with MoveFrom, which needs equal elements.
  if (slots < 1 || fast->ElementSize() != slow->ElementSize()) RaiseException(kStInitError, 0);
  lru_.reset(new tLRU(slots, 0));
  SetGeometry(slow->GetSize());
  position_ = slow->GetPos();
}

tVAStream::~tVAStream() {
  LogFailureOf("Страницы виртуального потока не записаны", [&] { FlushAll(); });
  if ((streamMode_ & kSmNotOwned) == 0) FreeObject(slow_);
  FreeObject(fast_);
}

int32_t tVAStream::PageLength(int32_t page) const {
  return page == pageCount_ - 1 ? lastFill_ : pageSize_;
}

int tVAStream::CachedSlot(int32_t page) const {
  int slot;
  return lru_->Wanted(page, slot) ? -1 : slot;
}

void tVAStream::FillSlot(int slot, int32_t page) {
  const int64_t start = int64_t{page} * pageSize_;
  const int32_t length = PageLength(page);
  const auto held = static_cast<int32_t>(std::clamp<int64_t>(slow_->GetSize() - start, 0, length));
  const int32_t at = slot * pageSize_;
  if (held > 0) fast_->MoveFrom(*slow_, at, held, static_cast<int32_t>(start));
  // Elements the slow stream does not hold yet (a gap written over) read as
  // zeros, not as what the slot held before.
  if (held < length) {
    std::vector<char> zeros(size_t(length - held) * elementSize_);
    fast_->Seek(at + held);
    fast_->Write(zeros.data(), static_cast<uint16_t>(length - held));
  }
}

int tVAStream::LoadPage(int32_t page) {
  int slot;
  if (lru_->Wanted(page, slot)) {
    if (lru_->GetResID(slot) != -1) FlushPage(slot);
    lru_->AccessAccepted(slot, -1);
    lru_->SetResFlag(slot, 0);
    FillSlot(slot, page);
  }
  lru_->AccessAccepted(slot, page);
  return slot;
}

void tVAStream::ReadPage(const trActPar& par, void* buffer) {
  const int slot = LoadPage(par.Page);
  fast_->Seek(slot * pageSize_ + par.Offset);
  fast_->Read(buffer, par.Count);
}

void tVAStream::WritePage(const trActPar& par, const void* buffer) {
  if (WriteThrough()) {
    slow_->Seek(par.Page * pageSize_ + par.Offset);
    slow_->Write(buffer, par.Count);
    const int slot = CachedSlot(par.Page);
    if (slot >= 0) {
      fast_->Seek(slot * pageSize_ + par.Offset);
      fast_->Write(buffer, par.Count);
      lru_->AccessAccepted(slot, par.Page);
    }
    return;
  }
  const int slot = LoadPage(par.Page);
  fast_->Seek(slot * pageSize_ + par.Offset);
  fast_->Write(buffer, par.Count);
  lru_->SetResFlag(slot, tLRU::kDirty);
}

void tVAStream::FlushPage(int slot) {
  if ((lru_->GetResFlag(slot) & tLRU::kDirty) == 0) return;
  const int32_t page = lru_->GetResID(slot);
  int32_t first = page;
  while (first > 0) {
    const int before = CachedSlot(first - 1);
    if (before < 0 || (lru_->GetResFlag(before) & tLRU::kDirty) == 0) break;
    --first;
  }
  for (int32_t p = first; p <= page; ++p) {
    const int s = p == page ? slot : CachedSlot(p);
    slow_->MoveFrom(*fast_, p * pageSize_, PageLength(p), s * pageSize_);
    lru_->SetResFlag(s, lru_->GetResFlag(s) & ~tLRU::kDirty);
  }
}

// Dirty slots are written whatever the mode: in write-through mode they come
// from direct writes announced by UpDateNotify.
void tVAStream::FlushAll() {
  for (int i = 0; i < lru_->SlotCount(); ++i) {
    if (lru_->GetResID(i) != -1) FlushPage(i);
  }
}

void tVAStream::FreeAllSlots() {
  for (int i = 0; i < lru_->SlotCount(); ++i) {
    lru_->AccessAccepted(i, -1);
    lru_->SetResFlag(i, 0);
  }
}

void tVAStream::Flush() {
  FlushAll();
  slow_->Flush();
}

void tVAStream::Reset() {
  slow_->Reset();
  FlushAll();
  FreeAllSlots();
  SetGeometry(slow_->GetSize());
  tPGStream::Reset();
}

void tVAStream::Seek(int32_t position) {
  tPGStream::Seek(position);
  if (WriteThrough()) slow_->Seek(position_);
}

void tVAStream::Truncate() {
  slow_->Seek(position_);
  slow_->Truncate();
  tPGStream::Truncate();
  for (int i = 0; i < lru_->SlotCount(); ++i) {
    if (lru_->GetResID(i) >= pageCount_) {
      lru_->AccessAccepted(i, -1);
      lru_->SetResFlag(i, 0);
    }
  }
}

void tVAStream::UpDateNotify(int32_t position, int32_t count) {
  if (count <= 0) return;
  const int64_t last = int64_t{position} + count - 1;
  for (int i = 0; i < lru_->SlotCount(); ++i) {
    const int32_t page = lru_->GetResID(i);
    if (page == -1) continue;
    const int64_t start = int64_t{page} * pageSize_;
    if (start <= last && position < start + pageSize_) lru_->SetResFlag(i, tLRU::kDirty);
  }
}

void tVAStream::GetAddrParam(int32_t position, trAddrParam& param, uint16_t count) {
  if (int64_t{position} + count >= size_) {
    slow_->GetAddrParam(position, param, count);
    return;
  }
  trActPar par;
  if (!PageNum(position, par)) RaiseException(kStError, 0);
  const int slot = LoadPage(par.Page);
  fast_->GetAddrParam(slot * pageSize_ + par.Offset, param, count);
  param.Count = std::min(param.Count, par.Count);
}

void tVAStream::Lock(int32_t position, int32_t count) { slow_->Lock(position, count); }

void tVAStream::Unlock(int32_t position, int32_t count) { slow_->Unlock(position, count); }

void tVAStream::RaiseException(int code, int32_t info) {
  if (slow_ != nullptr) slow_->RaiseException(code, info);
  tPGStream::RaiseException(code, info);
}

void tVAStream::StandardDispatch(void* message) {
  auto& m = *static_cast<tSMessage*>(message);
  if (m.Command != kMessage) {
    tPGStream::StandardDispatch(message);
    return;
  }
  if (m.Kind == kKindAsk || m.Kind == kKindDropPages) {
    if (m.Kind == kKindAsk) {
      m.Data.Word = 1;
    } else {
      FreeAllSlots();
    }
    ClearMessage(m);
    return;
  }
  slow_->Dispatch(&m);
  if (m.Command != 0) fast_->Dispatch(&m);
}

// --- building and taking apart ---

void BuildStream(tStream*& stream, int pages, uint16_t pageSize) {
  Owned<tRamStream> ram(new tRamStream(pages, pageSize, stream->ElementSize()));
  ram->Expand(pages * pageSize);
  auto* virtualStream = new tVAStream(stream, ram.get(), pageSize, pages);
  ram.release();
  stream = virtualStream;
}

bool IsVirtualStream(const tStream* stream) {
  return dynamic_cast<const tVAStream*>(stream) != nullptr;
}

void DevirtualizeStream(tStream*& stream) {
  auto* virtualStream = dynamic_cast<tVAStream*>(stream);
  if (virtualStream == nullptr) return;
  // Written here, where a failure reaches the caller; the destructor could
  // only log it.
  virtualStream->Flush();
  virtualStream->SetStreamMode(virtualStream->GetStreamMode() | kSmNotOwned);
  tStream* slow = virtualStream->Slow();
  FreeObject(virtualStream);
  stream = slow;
}

}  // namespace objlib
