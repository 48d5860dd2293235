// The status line's lock list and its sends.
#include "lib/progress/status_line.h"

#include "core/bus/bus.h"
#include "lib/objects/collection.h"
#include "lib/progress/progress_events.h"
#include "platform/rtl/text_compare.h"

namespace {

// Heap strings sorted by AnsiCompareStr; duplicates kept so that each handle
// removes its own entry.
class tMessageCollection : public objlib::tSortedCollection {
  KALO_CLASS(tMessageCollection, objlib::tSortedCollection)
 public:
  tMessageCollection() : objlib::tSortedCollection(1, 1) { SetDuplicates(true); }
  // Must run in this destructor: from the base's, virtual calls no longer reach the FreeItem
  // below.
  ~tMessageCollection() override { FreeAll(); }

  int Compare(const void* key1, const void* key2) override {
    return AnsiCompareStr(*static_cast<const std::string*>(key1),
                          *static_cast<const std::string*>(key2));
  }
  void FreeItem(void* item) override { delete static_cast<std::string*>(item); }
  const std::string& Text(int index) const { return *static_cast<std::string*>(At(index)); }
};

tMessageCollection* gLocks = nullptr;

}  // namespace

void SendStatusText(const std::string& text) {
  tEvent_SetStatusText data{text};
  SendEvent(GetAppEventList(), kEvSetStatusText, &data);
}

void SendEnableStatus() { SendEvent(GetAppEventList(), kEvEnableStatus, nullptr); }

// The newest lock is shown at once whatever its sort position; the order matters only when a lock
// goes. With "B", "C" and "A" locked in turn, "A" shows, and unlocking it brings back "C".
void LockStatusLine(const std::string& text, TStatusLockHandle& handle) {
  if (gLocks == nullptr) gLocks = new tMessageCollection;
  auto* entry = new std::string(" " + text);
  gLocks->Insert(entry);
  handle = entry;
  SendStatusText(*entry);
}

void UnLockStatusLine(TStatusLockHandle handle) {
  if (gLocks == nullptr || handle == nullptr) return;
  int index = -1;
  // Compares addresses, not texts: equal texts may be locked several times, and an old handle may
  // point to a freed string.
  for (int i = 0; i < gLocks->Count(); ++i) {
    if (gLocks->At(i) == handle) index = i;
  }
  if (index < 0) return;
  gLocks->AtFree(index);
  // Runs whichever lock went, even one whose text was not on show.
  if (gLocks->Count() > 0) {
    SendStatusText(gLocks->Text(gLocks->Count() - 1));
  } else {
    SendEnableStatus();
  }
}

bool StatusLineLocked() { return gLocks != nullptr && gLocks->Count() > 0; }

void FreeStatusLineLocks() {
  if (gLocks == nullptr) return;
  FreeObject(gLocks);
  // Lets a later LockStatusLine start a new list and a late unlock return early.
  gLocks = nullptr;
}
