// tCollection, tTempCollection and tSortedCollection.
#include "lib/objects/collection.h"

#include <algorithm>

#include "core/containers/items_array.h"
#include "lib/objects/stream.h"
#include "platform/rtl/logging.h"

namespace objlib {

// Growth above this size goes in steps of a sixteenth, at most 256 (never
// less than Delta), to bound reallocation.
constexpr int kLargeCollection = 1024;
constexpr int kMaxLargeStep = 256;

tCollection::tCollection(int16_t limit, int16_t delta) : delta_(delta) { SetLimit(limit); }

tCollection::tCollection(tStream& stream) : tSObject(stream) { Load(stream); }

tCollection::~tCollection() {
  // A FreeItem that throws must not escape a destructor.
  FreeAllLogged(*this);
}

void tCollection::RaiseException(int code, int info) const { TItemsArray::Error(code, info); }

void* tCollection::At(int index) const {
  if (index < 0 || index >= count_) RaiseException(kCollIndexError, index);
  return items_[index];
}

void tCollection::AtPut(int index, void* item) {
  if (index < 0 || index >= count_) RaiseException(kCollIndexError, index);
  // The item that was in the slot is overwritten, not freed; it remains the caller's concern.
  items_[index] = item;
}

bool tCollection::AtInsert(int index, void* item) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > count_) RaiseException(kCollIndexError, index);
  if (count_ == limit_) {
    int step = delta_;
    // With a limit of 2000 and a delta of 10 the step is 125; from 4096 on it is 256 unless delta
    // is larger.
    if (limit_ > kLargeCollection)
      step = std::max<int>(delta_, std::min(kMaxLargeStep, limit_ / 16));
    SetLimit(limit_ + step);
    // SetLimit caps the size, and a delta of 0 may add nothing. Without this check the shift below
    // would write past the last slot.
    if (count_ == limit_) RaiseException(kCollOverflowError, index);
  }
  // Copies from the end because source and target overlap, with the target one slot to the right.
  std::copy_backward(items_.begin() + index, items_.begin() + count_, items_.begin() + count_ + 1);
  items_[index] = item;
  ++count_;
  return true;
}

void tCollection::AtDelete(int index) {
  if (index < 0 || index >= count_) RaiseException(kCollIndexError, index);
  std::copy(items_.begin() + index + 1, items_.begin() + count_, items_.begin() + index);
  // Only the count shrinks: the item is not freed, and slots from count_ on hold leftovers that
  // must not be read.
  --count_;
}

void tCollection::AtFree(int index) {
  void* item = At(index);
  // The item leaves the list before it is freed, so the collection holds no pointer to a freed
  // object even if FreeItem throws.
  AtDelete(index);
  FreeItem(item);
}

// For an item that is not found IndexOf gives -1, which AtDelete reports as an index error.
// ItemFree therefore does not go on to free it.
void tCollection::Delete(void* item) { AtDelete(IndexOf(item)); }

void tCollection::ItemFree(void* item) {
  Delete(item);
  FreeItem(item);
}

void tCollection::FreeAll() {
  while (count_ > 0) AtFree(0);
}

void tCollection::Pack() {
  // Drops null slots and keeps the order of the rest. The limit stays as it was.
  auto end = std::remove(items_.begin(), items_.begin() + count_, nullptr);
  count_ = static_cast<int16_t>(end - items_.begin());
}

void tCollection::SetLimit(int limit) {
  // The limit never falls below the count, so no item is cut off: with 5 items a request for 2
  // gives 5.
  limit = limit < count_ ? count_ : std::min<int>(limit, kMaxCollectionSize);
  limit_ = static_cast<int16_t>(limit);
  items_.resize(limit_);
  if (limit_ == 0) items_.shrink_to_fit();
}

// Treats the pointer as a tSObject, as PutItem does. Items of another type need their own versions
// of both.
void tCollection::FreeItem(void* item) { FreeObject(static_cast<tSObject*>(item)); }

void* tCollection::GetItem(tStream& stream) { return stream.Get(); }

int tCollection::IndexOf(void* item) {
  auto end = items_.begin() + count_;
  auto it = std::find(items_.begin(), end, item);
  return it == end ? -1 : static_cast<int>(it - items_.begin());
}

bool tCollection::Insert(void* item) { return AtInsert(count_, item); }

void tCollection::PutItem(tStream& stream, void* item) { stream.Put(static_cast<tSObject*>(item)); }

void tCollection::StoreCounters(tStream& stream) {
  stream.WriteWord(static_cast<uint16_t>(count_));
  stream.WriteWord(static_cast<uint16_t>(limit_));
  stream.WriteWord(static_cast<uint16_t>(delta_));
}

// Load reads in this same order: count, limit, delta, then the items. A change here makes existing
// streams unreadable.
void tCollection::Store(tStream& stream) {
  StoreCounters(stream);
  for (int i = 0; i < count_; ++i) PutItem(stream, items_[i]);
}

void tCollection::Load(tStream& stream) {
  auto count = static_cast<int16_t>(stream.ReadWord());
  auto limit = static_cast<int16_t>(stream.ReadWord());
  delta_ = static_cast<int16_t>(stream.ReadWord());
  SetLimit(limit);
  // A corrupt count must not fill slots that were never allocated.
  if (count < 0) RaiseException(kCollIndexError, count);
  if (count > limit_) RaiseException(kCollOverflowError, count);
  try {
    // Count grows with each item read, so a failure frees exactly those.
    while (count_ < count) {
      items_[count_] = GetItem(stream);
      ++count_;
    }
    LoadTail(stream);
  } catch (...) {
    // The read failure is the one to report.
    FreeAllLogged(*this);
    throw;
  }
}

// ---------------------------------------------------------------------------

void tSortedCollection::Store(tStream& stream) {
  tCollection::Store(stream);
  // The flag follows the items, where LoadTail picks it up after the last one has been read.
  stream.WriteByte(duplicates_ ? 1 : 0);
}

void tSortedCollection::LoadTail(tStream& stream) { duplicates_ = stream.ReadByte() != 0; }

// Binary search that needs the items in Compare order. On a miss `index` is the place to insert.
// With duplicates it is the first equal item: for key 20 in 10, 20, 20, 30, the hit at 1 sets hi
// to 0, then 10 moves lo to 1, and 1 is returned.
bool tSortedCollection::Search(const void* key, int& index) {
  int lo = 0;
  int hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = Compare(KeyOf(Items()[mid]), key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With unique keys the first hit is final: lo = mid with hi = mid - 1 ends the loop and
        // leaves mid as the index.
        if (!duplicates_) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int tSortedCollection::IndexOf(void* item) {
  int i = 0;
  if (!Search(KeyOf(item), i)) return -1;
  if (!duplicates_) return i;
  // Equal keys do not identify the item, so the scan starts at the first of them and compares
  // pointers.
  for (; i < Count(); ++i) {
    if (Items()[i] == item) return i;
  }
  return -1;
}

bool tSortedCollection::Insert(void* item) {
  int i = 0;
  // A refused duplicate is not stored or freed, so it stays with the caller. When duplicates are
  // allowed, a new item goes in front of its equals.
  if (Search(KeyOf(item), i) && !duplicates_) return false;
  return AtInsert(i, item);
}

}  // namespace objlib
