/*
 * Keeps a growable array of untyped pointers with an optional parallel array of names; both stay
 * capacity_ long, and count_ marks the part in use. The item type decides ownership: strings are
 * held as private copies, while objects and heap blocks are freed by the list unless it is
 * Temporal. Inserts and removals pass through InsertAt and RemoveAt, bracketed by Changing and
 * Changed, which BeginUpdate mutes. Searching turns binary once a list is flagged sorted, so its
 * order must come from the same Compare or NameCompare that the search uses. Streaming stores
 * names and type data, and tStrings keeps lines of text as the names.
 */
#include "lib/components/list.h"

#include <algorithm>
#include <cstdlib>

#include "core/text/strings.h"
#include "lib/components/class_registry.h"
#include "lib/components/filer.h"
#include "lib/streams/file_stream.h"
#include "lib/streams/sync_objects.h"
#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

// Read at every name comparison that ignores case, not stored per list. Switching it while a list
// is sorted by name leaves the entries in the old order, and a binary search under the new rule
// can then miss names.
bool Global_IsAnsiCompareText = true;

int ConditionalAnsiCompareText(const std::string& a, const std::string& b) {
  return Global_IsAnsiCompareText ? AnsiCompareText(a, b) : CompareText(a, b);
}

namespace {

bool IsStringType(const TTypeInfo* type) { return type != nullptr && type->Kind == tkLString; }

// Length of the common prefix of two names, letters compared without case.
size_t CommonPrefix(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && os::UpperChar1251(a[i]) == os::UpperChar1251(b[i])) ++i;
  return i;
}

// Brackets a change with Changing/Changed; when Changed raises, `undo` runs
// first so that a failing change leaves the list as it was.
template <class Undo>
void FinishChange(tList* list, Undo undo) {
  try {
    list->Changed();
  } catch (...) {
    undo();
    throw;
  }
}

}  // namespace

KALO_PUBLISHED(tList) {
  const TTypeInfo* boolean = TypeInfoOf<bool>();
  auto flag = [&](const char* name, uint32_t bit) {
    // `bit` is captured by value because it is a parameter of `flag` and is gone once that call
    // returns. The setter goes through SetFlags, so assigning one of these properties also sorts
    // the list or creates its names where the flag requires it.
    p.OrdProperty(
        name, boolean,
        [bit](const TObject* o) { return int64_t(static_cast<const tList*>(o)->GetFlags(bit)); },
        [bit](TObject* o, int64_t v) { static_cast<tList*>(o)->SetFlags(bit, v != 0); },
        static_cast<int>(bit));
  };
  flag("Temporal", kListTemporal);
  flag("Named", kListNamed);
  flag("Sorted", kListSorted);
  flag("SortedByName", kListSortedByName);
  flag("CaseName", kListCaseName);
}

tList::tList(tSComponent* owner) : tSComponent(owner) {}

tList::~tList() {
  // A destructor is noexcept by default, so an exception escaping from it would end the program;
  // hence the release runs inside LogFailureOf. A Temporal list skips FreeAll and only drops its
  // slots.
  LogFailureOf("tList: элементы списка не освобождены", [&] {
    if (!Temporal()) FreeAll();
    Clear();
  });
}

// Bounds are taken from count_, not capacity_: the spare slots behind the last item exist in the
// vectors but are refused.
void tList::CheckIndex(int index) const {
  if (index < 0 || index >= count_) Error(_SListIndexError);
}

void tList::Error(const char* message) const { throw EListError(message); }

// A string list never keeps the caller's pointer. It allocates its own copy, which
// ReleaseStringCopy deletes when the slot is replaced or removed; null and items of other types
// are stored as they are.
void* tList::StoreItem(void* item) const {
  if (item != nullptr && IsStringType(itemType_)) {
    return new std::string(*static_cast<const std::string*>(item));
  }
  return item;
}

void tList::ReleaseStringCopy(void* item) const {
  if (item != nullptr && IsStringType(itemType_)) delete static_cast<std::string*>(item);
}

// --- flags ---

void tList::SetFlags(uint32_t flag, bool on) {
  // The bit is set before any re-sort so that the sort already compares the
  // way the list will search.
  bool wasNamed = Named();
  flags_ = on ? (flags_ | flag) : (flags_ & ~flag);
  if (!on) {
    if ((flag & kListNamed) != 0) names_.clear();
    return;
  }
  // Both flags are meaningless without names, so they switch naming on. The names array has to be
  // sized before SortByName runs, since the sort and SwapSlots index it directly.
  if ((flag & (kListSortedByName | kListCaseName)) != 0) flags_ |= kListNamed;
  if (Named() && !wasNamed) names_.assign(capacity_, std::string());
  if ((flag & kListSorted) != 0) Sort(tListSortCompare());
  // Switching on CaseName changes what NameCompare returns, so a list already sorted by name must
  // be sorted again or its binary search would follow an outdated order.
  if ((flag & kListSortedByName) != 0 || ((flag & kListCaseName) != 0 && SortedByName())) {
    SortByName();
  }
}

// --- items ---

void* tList::Get(int index) const {
  CheckIndex(index);
  return items_[index];
}

void tList::Put(int index, void* item) {
  CheckIndex(index);
  Changing();
  void* old = items_[index];
  // Putting the item that is already there must not free it.
  if (old != nullptr && old != item) {
    // A failure while freeing the old item is swallowed so that the replacement still happens;
    // otherwise the slot would go on pointing at an item that may be half destroyed.
    try {
      FreeItem(old);
    } catch (const std::exception&) {
    }
  }
  if (old != item || IsStringType(itemType_)) {
    // The copy is made before the old string is deleted because `item` may be the very string held
    // in this slot. It also means that a failed allocation leaves the slot intact.
    void* stored = StoreItem(item);
    ReleaseStringCopy(old);
    items_[index] = stored;
  }
  Changed();
}

TObject* tList::GetObject(int index) const { return static_cast<TObject*>(Get(index)); }

void tList::PutObject(int index, TObject* obj) { Put(index, obj); }

std::string tList::GetString(int index) const {
  void* item = Get(index);
  if (item == nullptr || !IsStringType(itemType_)) return std::string();
  return *static_cast<const std::string*>(item);
}

void tList::PutString(int index, const std::string& s) {
  if (!IsStringType(itemType_)) Error(_SNotImplemented);
  // The const_cast is harmless here: the type check above guarantees that StoreItem copies the
  // string, so the pointer is only read and not kept.
  Put(index, const_cast<std::string*>(&s));
}

// On an empty list both First and Last raise the index error, as they ask Get for index 0 and -1.
void* tList::First() const { return Get(0); }

void* tList::Last() const { return Get(count_ - 1); }

// --- names ---

std::string tList::GetName(int index) const {
  if (!Named()) return std::string();
  CheckIndex(index);
  return names_[index];
}

void tList::PutName(int index, const std::string& name) {
  if (!Named()) Error(_SNamedListOnly);
  CheckIndex(index);
  Changing();
  names_[index] = name;
  // Sorting can carry the renamed entry to another position, so `index` may no longer refer to it
  // after this call.
  if (SortedByName()) SortByName();
  Changed();
}

void* tList::GetByName(const std::string& name) const {
  int index = IndexOfName(name);
  return index < 0 ? nullptr : items_[index];
}

void tList::SetByName(const std::string& name, void* item) {
  int index = IndexOfName(name);
  if (index < 0) {
    AddName(item, name);
  } else {
    Put(index, item);
  }
}

TObject* tList::GetObjectByName(const std::string& name) const {
  return static_cast<TObject*>(GetByName(name));
}

void tList::PutObjectByName(const std::string& name, TObject* obj) { SetByName(name, obj); }

std::string tList::GetValue(const std::string& name) const {
  int index = IndexOfName(name);
  return index < 0 ? std::string() : GetString(index);
}

void tList::PutValue(const std::string& name, const std::string& value) {
  if (!IsStringType(itemType_)) Error(_SNotImplemented);
  SetByName(name, const_cast<std::string*>(&value));
}

// An unsorted list is scored entry by entry from `start`, and `start` itself comes back when
// nothing scores above zero. A list sorted by name ignores `start` and compares the two neighbours
// of the insertion point: with "Kernel", "Lamp" and the name "Kerosene", the point is 1, the
// common prefixes are 3 and 0 letters, and the result is 0. A name sorting after every entry
// yields count_, so callers must check the result before indexing.
int tList::GetByNameLikeThat(const std::string& name, int start) const {
  if (!Named()) return start;
  if (!SortedByName()) {
    // The first name that agrees best with `name`.
    int best = start;
    int bestScore = 0;
    for (int i = std::max(start, 0); i < count_; ++i) {
      int score = CompareTender(name, names_[i]);
      if (score > bestScore) {
        best = i;
        bestScore = score;
      }
    }
    return best;
  }
  int index = 0;
  if (SearchName(name, index) || index >= count_) return index;
  if (index > 0 && CommonPrefix(name, names_[index - 1]) > CommonPrefix(name, names_[index])) {
    return index - 1;
  }
  return index;
}

// --- size ---

void tList::SetCapacity(int newCapacity) {
  if (newCapacity < count_ || newCapacity > kMaxListSize) Error(_SListIndexError);
  if (newCapacity == capacity_) return;
  items_.resize(newCapacity, nullptr);
  if (Named()) names_.resize(newCapacity);
  capacity_ = newCapacity;
}

// Growing exposes empty slots, which relies on every slot beyond count_ being null; shrinking
// restores that. Only string copies are released here: dropped objects and blocks are not freed,
// and no change events are raised.
void tList::SetCount(int newCount) {
  if (newCount < 0 || newCount > kMaxListSize) Error(_SListIndexError);
  if (newCount > capacity_) SetCapacity(newCount);
  for (int i = newCount; i < count_; ++i) {
    ReleaseStringCopy(items_[i]);
    items_[i] = nullptr;
    if (Named()) names_[i].clear();
  }
  count_ = newCount;
}

void tList::Grow() {
  // Steps widen with size: from empty, the capacity runs 4, 8, 16, 32, 48 and then on by 16.
  int delta = capacity_ > 8 ? 16 : capacity_ > 4 ? 8 : 4;
  SetCapacity(capacity_ + delta);
}

tList* tList::Expand() {
  if (count_ == capacity_) Grow();
  return this;
}

// --- changes ---

void tList::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(this);
}

void tList::Changing() {
  if (updateCount_ == 0 && OnChanging) OnChanging(this);
}

// Changing is called before the counter rises and EndUpdate calls Changed after it falls, so a
// nested group raises one OnChanging at the outermost start and one OnChange at the outermost end.
// Each BeginUpdate needs its EndUpdate, or the events stay muted.
void tList::BeginUpdate() {
  Changing();
  ++updateCount_;
}

void tList::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  Changed();
}

void tList::InsertAt(int index, void* item, const std::string& name) {
  // Guarantees a spare null slot at the end, which is what pop_back drops after the insertion. The
  // vectors therefore return to capacity_ entries and no real item is lost.
  Expand();
  void* stored = StoreItem(item);
  items_.insert(items_.begin() + index, stored);
  items_.pop_back();  // the free slot at the end
  if (Named()) {
    names_.insert(names_.begin() + index, name);
    names_.pop_back();
  }
  ++count_;
}

// Closes the gap and puts an empty slot at the end to keep the vectors at capacity_. Apart from a
// string copy nothing is freed: the item's ownership passes back to the caller.
void tList::RemoveAt(int index) {
  ReleaseStringCopy(items_[index]);
  items_.erase(items_.begin() + index);
  items_.push_back(nullptr);
  if (Named()) {
    names_.erase(names_.begin() + index);
    names_.emplace_back();
  }
  --count_;
}

int tList::Add(void* item) { return Insert(count_, item); }

int tList::Insert(int index, void* item) {
  if (index < 0 || index > count_) Error(_SListIndexError);
  // An unsorted list that accepts duplicates skips the search altogether. With dupIgnore the index
  // of the existing entry is returned and the new item is not taken, so it remains the caller's to
  // free.
  if (duplicates_ != dupAccept || Sorted()) {
    int found = 0;
    if (Search(KeyOf(item), found)) {
      if (duplicates_ == dupIgnore) return found;
      if (duplicates_ == dupError) Error(_SDuplicateString);
    }
    // In a sorted list the requested index gives way to the search position, the first of any
    // equal entries: adding key 20 to 10, 20, 20, 30 inserts at 1, ahead of the other twenties.
    if (Sorted()) index = found;
  }
  Changing();
  InsertAt(index, item, std::string());
  FinishChange(this, [&] { RemoveAt(index); });  // the caller keeps its item
  return index;
}

int tList::AddName(void* item, const std::string& name) {
  if (!Named()) Error(_SNamedListOnly);
  int index = count_;
  // Only the name decides the position and whether the entry is a duplicate; duplicates_ and the
  // order of the items play no part here.
  if (dupNames_ != dupAccept || SortedByName()) {
    int found = 0;
    if (SearchName(name, found)) {
      if (dupNames_ == dupIgnore) return found;
      if (dupNames_ == dupError) Error(_SDuplicateString);
    }
    if (SortedByName()) index = found;
  }
  Changing();
  InsertAt(index, item, name);
  FinishChange(this, [&] { RemoveAt(index); });
  return index;
}

// Releases string copies and gives up the capacity too, but does not free objects or blocks. Use
// FreeAll when the list owns them.
void tList::Clear() {
  Changing();
  for (int i = 0; i < count_; ++i) ReleaseStringCopy(items_[i]);
  items_.clear();
  names_.clear();
  count_ = 0;
  capacity_ = 0;
  Changed();
}

void tList::Delete(int index) {
  CheckIndex(index);
  Changing();
  RemoveAt(index);
  Changed();
}

void tList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  SwapSlots(index1, index2);
  Changed();
}

void tList::SwapSlots(int i, int j) {
  std::swap(items_[i], items_[j]);
  if (Named()) std::swap(names_[i], names_[j]);
}

void tList::Move(int fromIndex, int toIndex) {
  CheckIndex(fromIndex);
  CheckIndex(toIndex);
  if (fromIndex == toIndex) return;
  Changing();
  // Rotating just the span between the two positions shifts the entries in between by one. For A B
  // C D, moving 0 to 2 gives B C A D, and moving 2 to 0 gives C A B D. The names get the same
  // rotation so that each stays with its item.
  auto rotate = [&](auto& v) {
    if (fromIndex < toIndex) {
      std::rotate(v.begin() + fromIndex, v.begin() + fromIndex + 1, v.begin() + toIndex + 1);
    } else {
      std::rotate(v.begin() + toIndex, v.begin() + fromIndex, v.begin() + fromIndex + 1);
    }
  };
  rotate(items_);
  if (Named()) rotate(names_);
  Changed();
}

int tList::Remove(void* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

// Deletes every entry with that name, searching afresh each time because deletion shifts the
// indexes. The result is where the first match stood, or -1 when there was none.
int tList::RemoveByName(const std::string& name) {
  int first = IndexOfName(name);
  for (int index = first; index >= 0; index = IndexOfName(name)) Delete(index);
  return first;
}

void tList::Pack() {
  // Going backwards keeps the indexes still to be visited unaffected by each deletion.
  for (int i = count_ - 1; i >= 0; --i) {
    if (items_[i] == nullptr) Delete(i);
  }
}

void tList::AtFree(int index) {
  void* item = Get(index);
  // The entry leaves the list before its item is freed, so change handlers cannot meet a freed
  // item there. For a string list Delete has already destroyed the copy, and FreeItem then returns
  // without touching the pointer.
  Delete(index);
  FreeItem(item);
}

// The item is freed even when it was not found in the list.
void tList::ItemFree(void* item) {
  Remove(item);
  FreeItem(item);
}

void tList::FreeAll() {
  if (!Temporal()) {
    // Each slot is emptied before its item goes, so code that the release
    // runs sees no dangling item; a release may also shrink the list.
    for (int i = count_ - 1; i >= 0; --i) {
      if (i >= count_) continue;
      void* item = items_[i];
      if (IsStringType(itemType_)) continue;  // released by Clear
      items_[i] = nullptr;
      FreeItem(item);
    }
  }
  Clear();
}

void tList::FreeItem(void* item) {
  if (item == nullptr || Temporal()) return;
  // With no item type set, items are taken to be blocks from malloc; an object or anything made
  // with new must not be put in such a list unless it is Temporal.
  if (itemType_ == nullptr) {
    std::free(item);
    return;
  }
  switch (itemType_->Kind) {
    case tkClass:
      FreeOwned(static_cast<TObject*>(item));
      return;
    case tkLString:  // the slot's own copy; released with the slot
    case tkInteger:
    case tkChar:
    case tkEnumeration:
      return;
    default:
      if (itemType_->Kind >= tkInterface) return;
      std::free(item);
  }
}

// --- search ---

int tList::IndexOf(void* item) const {
  if (Sorted()) {
    void* key = KeyOf(item);
    int index = 0;
    if (!Search(key, index)) return -1;
    // Equal keys do not prove the same item. Search lands on the first of the equal run, and the
    // walk continues through it until the pointer itself matches or the key changes.
    for (; index < count_ && Compare(KeyOf(items_[index]), key) == 0; ++index) {
      if (items_[index] == item) return index;
    }
    return -1;
  }
  for (int i = 0; i < count_; ++i) {
    if (items_[i] == item) return i;
  }
  return -1;
}

int tList::IndexOf(const std::string& name) const { return IndexOfName(name); }

int tList::IndexOfName(const std::string& name) const {
  if (!Named()) return -1;
  int index = 0;
  return SearchName(name, index) ? index : -1;
}

namespace {

// The search shared by items and names: linear on an unsorted list (index =
// count when absent), binary on a sorted one, finding the first of equal
// entries (index = the insertion point when absent). `compareAt(i)` compares
// entry i with the key.
template <class CompareAt>
bool SearchEntries(int count, bool sorted, CompareAt compareAt, int& index) {
  if (!sorted) {
    for (int i = 0; i < count; ++i) {
      if (compareAt(i) == 0) {
        index = i;
        return true;
      }
    }
    index = count;
    return false;
  }
  int lo = 0;
  int hi = count - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = compareAt(mid);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // A match does not stop the search; it goes on to the left for an earlier equal entry. For
      // 1, 3, 3, 5 and key 3, mid 1 matches, hi becomes 0, entry 0 is smaller, and lo ends at 1.
      // For key 4, lo ends at 3, the insertion point.
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

}  // namespace

// `key` must already be a KeyOf result, as Insert and IndexOf pass it, because only the stored
// items are converted here.
bool tList::Search(void* key, int& index) const {
  return SearchEntries(
      count_, Sorted(), [&](int i) { return Compare(KeyOf(items_[i]), key); }, index);
}

bool tList::SearchName(const std::string& name, int& index) const {
  if (!Named()) {
    index = count_;
    return false;
  }
  return SearchEntries(
      count_, SortedByName(), [&](int i) { return NameCompare(names_[i], name); }, index);
}

int tList::Compare(void* item1, void* item2) const {
  if (CompareMethod) return CompareMethod(item1, item2);
  // Without a CompareMethod the order is that of the pointer values. They are compared rather than
  // subtracted, since a difference could overflow the int result.
  auto a = reinterpret_cast<intptr_t>(item1);
  auto b = reinterpret_cast<intptr_t>(item2);
  return a < b ? -1 : a > b ? 1 : 0;
}

int tList::NameCompare(const std::string& name1, const std::string& name2) const {
  if (NameCompareMethod) return NameCompareMethod(name1, name2);
  return CaseName() ? AnsiCompareStr(name1, name2) : ConditionalAnsiCompareText(name1, name2);
}

// Recurses into the left part and loops on the right one. Equal entries may be swapped, so their
// relative order is not kept. `cmp` must be a consistent ordering: the inner scans have no bound
// of their own and rely on it to stop.
template <class Key, class Cmp>
void tList::QuickSort(int lo, int hi, Key key, Cmp cmp) {
  // Hoare partition around the middle element.
  while (lo < hi) {
    int i = lo;
    int j = hi;
    // The pivot is held by value because SwapSlots may move the middle entry while the partition
    // is still running.
    auto pivot = key((lo + hi) / 2);
    while (i <= j) {
      while (cmp(key(i), pivot) < 0) ++i;
      while (cmp(key(j), pivot) > 0) --j;
      if (i <= j) {
        if (i != j) SwapSlots(i, j);
        ++i;
        --j;
      }
    }
    if (lo < j) QuickSort(lo, j, key, cmp);
    lo = i;
  }
}

// A given `compare` receives the raw items, whereas the default path compares KeyOf values as
// Search does. Sorting a list flagged Sorted by some other order would break its binary search.
void tList::Sort(tListSortCompare compare) {
  if (count_ < 2) return;
  Changing();
  if (compare) {
    QuickSort(
        0, count_ - 1, [&](int i) { return items_[i]; },
        [&](void* a, void* b) { return compare(a, b); });
  } else {
    QuickSort(
        0, count_ - 1, [&](int i) { return KeyOf(items_[i]); },
        [&](void* a, void* b) { return Compare(a, b); });
  }
  Changed();
}

void tList::SortByName() {
  if (!Named() || count_ < 2) return;
  Changing();
  QuickSort(
      0, count_ - 1, [&](int i) { return names_[i]; },
      [&](const std::string& a, const std::string& b) { return NameCompare(a, b); });
  Changed();
}

// The lock is created on first use, once even if threads race for it. The list's methods here do
// not take it themselves, so callers must bracket their work with LockList and UnLockList and
// leave multiThread_ unchanged in between.
void tList::LockList() {
  if (!multiThread_) return;
  std::call_once(lockOnce_, [this] { lock_.reset(new TCriticalSection); });
  lock_->Enter();
}

void tList::UnLockList() {
  if (multiThread_ && lock_) lock_->Leave();
}

// --- component ---

tSComponent* tList::GetComponent(int index) const { return As<tSComponent>(GetObject(index)); }

int tList::GetComponentCount() const {
  bool classItems = itemType_ != nullptr && itemType_->Kind == tkClass;
  // Items that are not objects count as no components, except during loading, when filled slots
  // are counted whatever the item type.
  if (!classItems && (ComponentState() & csLoading) == 0) return 0;
  return static_cast<int>(
      std::count_if(items_.begin(), items_.begin() + count_, [](void* p) { return p != nullptr; }));
}

void tList::DefineProperties(tFiler* filer) {
  filer->DefineProperty("Names", tReaderProc::Bind<&tList::ReadNames>(this),
                        tWriterProc::Bind<&tList::WriteNames>(this), Named() && count_ > 0);
  filer->DefineProperty("TInfo", tReaderProc::Bind<&tList::ReadTypeInfo>(this),
                        tWriterProc::Bind<&tList::WriteTypeInfo>(this), itemType_ != nullptr);
}

namespace {
// A count read from a stream: each entry takes at least one byte, so a count
// above the bytes left is damage, not a reason to allocate.
int32_t CheckedCount(tReader* reader, int32_t n) {
  tStream* s = reader->Stream();
  if (n < 0 || n > kMaxListSize || n > s->Size() - s->Position()) {
    s->IOError(EReadError(_SInvalidStreamFormat));
  }
  return n;
}
}  // namespace

void tList::ReadNames(tReader* reader) {
  SetNamed(true);
  // Two layouts are accepted: a list whose names are read with ReadString, and a bare count
  // followed by names read with ReadStr. WriteNames produces the list form.
  bool listForm = reader->NextValue() == vaList;
  if (listForm) reader->ReadListBegin();
  int32_t n = CheckedCount(reader, reader->ReadInteger());
  // Makes null slots to match the names; the items themselves come from elsewhere in the stream.
  SetCount(n);
  for (int32_t i = 0; i < n; ++i) names_[i] = listForm ? reader->ReadString() : reader->ReadStr();
  if (listForm) reader->ReadListEnd();
}

void tList::WriteNames(tWriter* writer) {
  writer->WriteListBegin();
  writer->WriteInteger(count_);
  for (int i = 0; i < count_; ++i) writer->WriteString(names_[i]);
  writer->WriteListEnd();
}

void tList::ReadTypeInfo(tReader* reader) {
  std::string name = reader->ReadString();
  TClass cls = SameText(name, "TObject") ? TObject::StaticClass() : components::GetClass(name);
  // A class name is the whole record, while numbers continue with their kind, a count and the
  // values. Any other kind is refused.
  if (cls != nullptr) {
    SetStreamedItemType(reader, ClassTypeInfo(cls));
    return;
  }
  if (reader->ReadInteger() != tkInteger) throw Exception(_SNotImplemented);
  // The type is set before the values are stored, because SetStreamedItemType rejects a new type
  // once the list holds items.
  SetStreamedItemType(reader, TypeInfoOf<uint32_t>());
  int32_t n = CheckedCount(reader, reader->ReadInteger());
  if (count_ < n) SetCount(n);
  for (int32_t i = 0; i < n; ++i) {
    // Values fill the last n slots, since ReadNames may already have sized the list: with count_ 5
    // and n 3 they go to slots 2, 3 and 4.
    items_[count_ - n + i] = IntItem(static_cast<uint32_t>(reader->ReadInteger()));
  }
}

void tList::SetStreamedItemType(tReader* reader, const TTypeInfo* type) {
  // The item type says how items are freed: once there are items, a stream
  // that retypes them (numbers as objects, objects as numbers) is damaged.
  // Numbers of another width stay numbers.
  const bool bothNumbers =
      itemType_ != nullptr && itemType_->Kind == tkInteger && type->Kind == tkInteger;
  // Tests for filled slots rather than count_, because the null slots that ReadNames creates must
  // not block setting the type afterwards.
  const bool hasItems =
      std::any_of(items_.begin(), items_.begin() + count_, [](void* p) { return p != nullptr; });
  if (type != itemType_ && !bothNumbers && hasItems) {
    reader->Stream()->IOError(EReadError(_SInvalidStreamFormat));
  }
  itemType_ = type;
}

// Needs a non-null item type, which DefineProperties ensures by offering the property only then.
void tList::WriteTypeInfo(tWriter* writer) {
  writer->WriteString(itemType_->Name);
  if (itemType_->Kind == tkClass) return;
  writer->WriteInteger(itemType_->Kind);
  writer->WriteInteger(count_);
  if (itemType_->Kind != tkInteger) return;
  // Numbers go out as signed and are read back as unsigned with the same 32 bits: 4294967295 is
  // written as -1 and returns as 4294967295.
  for (int i = 0; i < count_; ++i) writer->WriteInteger(static_cast<int32_t>(ItemInt(items_[i])));
}

// --- tStrings ---

tStrings::tStrings(tSComponent* owner) : tList(owner) {
  SetNamed(true);
  SetDuplicates(dupAccept);
}

// Every line gets a line break, the last one included; SetTextStr does not turn that final break
// into an extra empty line.
std::string tStrings::GetTextStr() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    text += GetName(i);
    text += "\r\n";
  }
  return text;
}

void tStrings::SetTextStr(const std::string& text) {
  BeginUpdate();
  try {
    Clear();
    size_t p = 0;
    while (p < text.size()) {
      // CR, LF and CR LF each end one line, so "a\r\nb\n\nc" gives "a", "b", an empty line and
      // "c".
      size_t end = text.find_first_of("\r\n", p);
      if (end == std::string::npos) end = text.size();
      Add(text.substr(p, end - p));
      p = end;
      if (p < text.size() && text[p] == '\r') ++p;
      if (p < text.size() && text[p] == '\n') ++p;
    }
  } catch (...) {
    // The update count must fall on failure as well, or the list would stay silent from then on.
    // Lines added before the failure remain.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void tStrings::LoadFromStream(tStream& stream) {
  // Takes everything from the current position to the end, so a caller must place the stream
  // first; a position past the end gives an empty text.
  int32_t size = stream.Size() - stream.Position();
  std::string text(size > 0 ? size : 0, '\0');
  stream.ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
  SetTextStr(text);
}

void tStrings::LoadFromFile(const std::string& fileName) {
  auto stream = MakeOwned<tFileStream>(fileName, kStreamShareDenyWrite);
  LoadFromStream(*stream);
}

void tStrings::SaveToStream(tStream& stream) const { stream.WriteString(GetTextStr()); }

void tStrings::SaveToFile(const std::string& fileName) const {
  auto stream = MakeOwned<tFileStream>(fileName, kStreamCreate);
  SaveToStream(*stream);
  stream->Close();
}
