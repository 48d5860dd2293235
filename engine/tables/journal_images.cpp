// The last journal images of a table, in memory.
#include "engine/tables/journal_images.h"

const std::string* tJournalImages::Find(int32_t position, int32_t permanent) const {
  for (const tSlot& s : slots_) {
    if (s.Position == position && s.Permanent == permanent) return &s.Stored;
  }
  return nullptr;
}

void tJournalImages::Keep(int32_t position, int32_t permanent, const char* stored, int32_t length) {
  if (position < 1) return;
  tSlot* slot = nullptr;
  for (tSlot& s : slots_) {
    if (s.Position == position) slot = &s;
  }
  if (slot == nullptr) {
    slot = &slots_[next_];
    next_ = (next_ + 1) % kSlots;
  }
  slot->Position = position;
  slot->Permanent = permanent;
  slot->Stored.assign(stored, static_cast<size_t>(length));
}

void tJournalImages::CutBack(int32_t images) {
  for (tSlot& s : slots_) {
    if (s.Position > images) s.Position = 0;
  }
}

void tJournalImages::Drop() { CutBack(0); }
