// The page cache over a slow stream.
#include "core/streams/cache_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

constexpr uint16_t kDirty = 1;

}  // namespace

void TVAStream::CheckGeometry(int32_t Count, int32_t PageSize) {
  if (Count < 1 || Count > TLRU::kMaxCount) {
    throw ELog(EError(Format("Недоступное количество ресурсов - %d", static_cast<int>(Count))), 1);
  }
  if (PageSize <= 0) {
    throw EStreamError(Format("Недопустимый размер страницы: %d.", static_cast<int>(PageSize)));
  }
}

TVAStream::TVAStream(TStream* Base, TStream* PageStore, int32_t PageSize, int32_t Count)
    : TPGStream(Base), store_(PageStore) {
  try {
    CheckGeometry(Count, PageSize);
    SetPageSize(PageSize);
    slowSize_ = Base != nullptr ? Base->Size() : 0;
    SetGeometry(slowSize_);
    lru_ = new TLRU(Count, false);
    memoryStore_ = As<TCustomMemoryStream>(store_);
  } catch (...) {
    SetBaseStream(nullptr);
    FreeAndNil(store_);
    throw;
  }
}

TVAStream::~TVAStream() {
  if (discardBaseOnFree_) {
    TStream* base = BaseStream();
    SetBaseStream(nullptr);
    LogFailureOf("Временный файл кэша не закрыт", [&] { FreeObject(base); });
  }
  if (BaseStream() != nullptr && store_ != nullptr && lru_ != nullptr) {
    LogFailureOf("Страницы кэша потока не записаны", [&] { FlushPages(); });
  }
  FreeAndNil(store_);
  FreeAndNil(lru_);
}

int64_t TVAStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (!SeekTarget(Offset, Origin, position_, Origin == soEnd ? GetSize() : 0, &position_)) {
    throw EStreamError(Format("Неожиданное значение SeekOrigin: %d.", static_cast<int>(Origin)));
  }
  if (writeThrough_) GetBaseStream()->Seek(Offset, Origin);
  return position_;
}

void TVAStream::SetSize(int64_t NewSize) {
  GetBaseStream()->SetSize(NewSize);
  slowSize_ = NewSize;
  SetGeometry(NewSize);
  position_ = std::min(position_, NewSize);
  for (int32_t slot = 0; slot < lru_->Count(); ++slot) {
    int64_t page = lru_->Key(slot);
    if (page == -1) continue;
    if (page >= PageCount()) {
      lru_->SetData(slot, 0);
      lru_->Touch(slot, -1);
    } else if (page == PageCount() - 1) {
      // Bytes cut off the last page must not come back if the size grows.
      std::vector<char> zeros(static_cast<size_t>(PageSize() - LastPageBytes()));
      ToSlot(slot, LastPageBytes(), zeros.data(), static_cast<int32_t>(zeros.size()));
    }
  }
}

char* TVAStream::SlotMemory(int32_t Slot) const {
  return memoryStore_->Memory() + static_cast<int64_t>(Slot) * PageSize();
}

void TVAStream::ToSlot(int32_t Slot, int32_t Offset, const void* Buffer, int32_t Count) {
  if (Count <= 0) return;
  if (memoryStore_ != nullptr) {
    std::memcpy(SlotMemory(Slot) + Offset, Buffer, static_cast<size_t>(Count));
    return;
  }
  store_->SetPosition(static_cast<int64_t>(Slot) * PageSize() + Offset);
  store_->WriteBuffer(Buffer, Count);
}

void TVAStream::FromSlot(int32_t Slot, int32_t Offset, void* Buffer, int32_t Count) {
  if (Count <= 0) return;
  if (memoryStore_ != nullptr) {
    std::memcpy(Buffer, SlotMemory(Slot) + Offset, static_cast<size_t>(Count));
    return;
  }
  store_->SetPosition(static_cast<int64_t>(Slot) * PageSize() + Offset);
  store_->ReadBuffer(Buffer, Count);
}

void TVAStream::ReadSlow(int64_t Pos, char* Buffer, int32_t Count) {
  const int32_t wanted = static_cast<int32_t>(std::clamp<int64_t>(slowSize_ - Pos, 0, Count));
  int32_t got = 0;
  TStream* slow = wanted > 0 ? GetBaseStream() : nullptr;
  while (got < wanted) {
    const int32_t n = slow->ReadAt(Pos + got, Buffer + got, wanted - got);
    if (n <= 0) break;
    got += n;
  }
  std::memset(Buffer + got, 0, static_cast<size_t>(Count - got));
}

void TVAStream::LoadPage(int32_t Slot, int64_t Page) {
  std::vector<char> buffer;
  char* target;
  if (memoryStore_ != nullptr) {
    target = SlotMemory(Slot);
  } else {
    buffer.resize(static_cast<size_t>(PageSize()));
    target = buffer.data();
  }
  // The slot's bytes beyond the page's end stay zero.
  ReadSlow(Page * PageSize(), target, PageBytes(Page));
  std::memset(target + PageBytes(Page), 0, static_cast<size_t>(PageSize() - PageBytes(Page)));
  if (memoryStore_ == nullptr) ToSlot(Slot, 0, target, PageSize());
}

void TVAStream::SavePage(int32_t Slot, int64_t Page) {
  const int64_t start = Page * PageSize();
  const int32_t bytes = PageBytes(Page);
  TStream* slow = GetBaseStream();
  slow->SetPosition(start);
  if (memoryStore_ != nullptr) {
    slow->WriteBuffer(SlotMemory(Slot), bytes);
  } else {
    std::vector<char> buffer(static_cast<size_t>(bytes));
    FromSlot(Slot, 0, buffer.data(), bytes);
    slow->WriteBuffer(buffer.data(), bytes);
  }
  slowSize_ = std::max(slowSize_, start + bytes);
}

void TVAStream::WriteDirtyRun(int32_t Slot) {
  if ((lru_->Data(Slot) & kDirty) == 0) return;
  const int64_t last = lru_->Key(Slot);
  int64_t first = last;
  int32_t slot;
  while (first - 1 >= 0 && !lru_->FindSlot(first - 1, slot) && (lru_->Data(slot) & kDirty) != 0) {
    --first;
  }
  for (int64_t page = first; page <= last; ++page) {
    lru_->FindSlot(page, slot);
    SavePage(slot, page);
    lru_->SetData(slot, lru_->Data(slot) & ~kDirty);
  }
}

void TVAStream::FlushPages() {
  if (writeThrough_) return;
  for (int32_t slot = 0; slot < lru_->Count(); ++slot) {
    if (lru_->Key(slot) != -1) WriteDirtyRun(slot);
  }
}

int32_t TVAStream::Read(void* Buffer, int32_t Count) {
  if (position_ < 0) return TPGStream::Read(Buffer, Count);  // raises
  const int32_t n =
      static_cast<int32_t>(std::clamp<int64_t>(GetSize() - position_, 0, std::max(Count, 0)));
  auto* out = static_cast<char*>(Buffer);
  for (int32_t done = 0; done < n;) {
    tPageRequest request;
    RequestFor(position_, request);
    int32_t bytes = 0;
    const int64_t run =
        request.Offset == 0 ? UncachedRun(request.Page, n - done, &bytes) : int64_t{0};
    if (run > 0) {
      ReadRun(request.Page, run, out + done, bytes);
    } else {
      bytes = std::min(request.Count, n - done);
      request.Count = bytes;
      ReadPage(request, out + done);
    }
    done += bytes;
    position_ += bytes;
  }
  return n;
}

int64_t TVAStream::UncachedRun(int64_t Page, int64_t MaxBytes, int32_t* Bytes) {
  int64_t bytes = 0;
  int64_t page = Page;
  int32_t slot;
  for (; page < PageCount(); ++page) {
    const int32_t size = PageBytes(page);
    if (bytes + size > MaxBytes || page * PageSize() + size > slowSize_ ||
        !lru_->FindSlot(page, slot)) {
      break;
    }
    bytes += size;
  }
  *Bytes = static_cast<int32_t>(bytes);
  return page - Page;
}

void TVAStream::ReadRun(int64_t Page, int64_t Count, char* Buffer, int32_t Bytes) {
  ReadSlow(Page * PageSize(), Buffer, Bytes);
  for (int64_t page = Page; page < Page + Count; ++page) {
    int32_t slot;
    lru_->FindSlot(page, slot);
    if (lru_->Key(slot) != -1) WriteDirtyRun(slot);
    lru_->Touch(slot, -1);
    const int32_t size = PageBytes(page);
    const char* bytes = Buffer + (page - Page) * PageSize();
    if (size == PageSize()) {
      ToSlot(slot, 0, bytes, size);
    } else {
      std::vector<char> last(static_cast<size_t>(PageSize()), 0);  // zeros beyond the end
      std::memcpy(last.data(), bytes, static_cast<size_t>(size));
      ToSlot(slot, 0, last.data(), PageSize());
    }
    lru_->Touch(slot, page);
  }
}

void TVAStream::ReadPage(const tPageRequest& Request, void* Buffer) {
  int32_t slot;
  if (lru_->FindSlot(Request.Page, slot)) {
    if (lru_->Key(slot) != -1) WriteDirtyRun(slot);
    lru_->Touch(slot, -1);
    LoadPage(slot, Request.Page);
  }
  lru_->Touch(slot, Request.Page);
  FromSlot(slot, Request.Offset, Buffer, Request.Count);
}

void TVAStream::WritePage(const tPageRequest& Request, const void* Buffer) {
  int32_t slot;
  const bool missing = lru_->FindSlot(Request.Page, slot);
  if (writeThrough_) {
    TStream* slow = GetBaseStream();
    const int64_t start = Request.Page * PageSize() + Request.Offset;
    slow->SetPosition(start);
    slow->WriteBuffer(Buffer, Request.Count);
    slowSize_ = std::max(slowSize_, start + Request.Count);
    if (!missing) {
      ToSlot(slot, Request.Offset, Buffer, Request.Count);
      lru_->Touch(slot, Request.Page);
    }
    return;
  }
  if (missing) {
    if (lru_->Key(slot) != -1) WriteDirtyRun(slot);
    // Freed first, so a failed load leaves no slot claiming a page it does not hold.
    lru_->Touch(slot, -1);
    LoadPage(slot, Request.Page);
  }
  ToSlot(slot, Request.Offset, Buffer, Request.Count);
  lru_->SetData(slot, lru_->Data(slot) | kDirty);
  lru_->Touch(slot, Request.Page);
}

void TVAStream::StandardDispatch(void* message) {
  if (*static_cast<uint32_t*>(message) == kStreamFlushMessage) {
    FlushPages();
    return;
  }
  TPGStream::StandardDispatch(message);
}
