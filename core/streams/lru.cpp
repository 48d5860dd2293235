// The slot table with least-used replacement.
#include "core/streams/lru.h"

#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"

TLRU::TLRU(int32_t Count, bool Recency) : recency_(Recency) { SetCount(Count); }

void TLRU::SetCount(int32_t N) {
  if (N < 0 || N > kMaxCount) {
    throw ELog(EError(Format("Недоступное количество ресурсов - %d", static_cast<int>(N))), 1);
  }
  if (N != Count()) {
    slots_.assign(static_cast<size_t>(N), Slot());
    slots_.shrink_to_fit();
  }
  for (Slot& slot : slots_) slot = Slot();
}

bool TLRU::FindSlot(int64_t Key, int32_t& Index) const {
  Index = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    if (slots_[i].key == Key) {
      Index = i;
      return false;
    }
    if (Index < 0 || slots_[i].counter < slots_[Index].counter) Index = i;
  }
  return true;
}

void TLRU::Touch(int32_t Index, int64_t Key) {
  Slot& slot = slots_[Index];
  if (Key != -1) {
    if (++clock_ == 0xFFFFFFFFu) {
      clock_ = 0x7FFFFFFFu;
      for (Slot& s : slots_) s.counter /= 2;
    }
    slot.counter = recency_ ? clock_ : slot.counter + 1;
  }
  slot.key = Key;
}
