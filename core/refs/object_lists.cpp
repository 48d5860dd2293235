// TObjectsArray and TSObjectList.
#include "core/refs/object_lists.h"

#include <algorithm>
#include <functional>

#include "platform/rtl/format.h"

int TObjectsArray::Compare(const void* key1, const void* key2) {
  if (key1 == key2) return 0;
  return std::less<const void*>()(key1, key2) ? -1 : 1;
}

TSObjectList::~TSObjectList() {
  if (!ownsObjects_) return;
  // Taken out one by one, so an object whose destruction looks at the list
  // no longer finds itself there.
  while (!items_.empty()) {
    TObject* obj = items_.front();
    items_.erase(items_.begin());
    FreeObject(obj);
  }
}

void TSObjectList::CheckIndex(int index, int count) const {
  if (index < 0 || index >= count) throw EListError(Format("Индекс списка вне границ (%d)", index));
}

TObject* TSObjectList::Items(int index) const {
  CheckIndex(index, Count());
  return items_[index];
}

int TSObjectList::Add(TObject* obj) {
  items_.push_back(obj);
  return Count() - 1;
}

void TSObjectList::Insert(int index, TObject* obj) {
  CheckIndex(index, Count() + 1);
  items_.insert(items_.begin() + index, obj);
}

void TSObjectList::Delete(int index) {
  CheckIndex(index, Count());
  items_.erase(items_.begin() + index);
}

int TSObjectList::Remove(TObject* obj) {
  int index = IndexOf(obj);
  if (index >= 0) Delete(index);
  return index;
}

int TSObjectList::IndexOf(const TObject* obj) const {
  auto it = std::find(items_.begin(), items_.end(), obj);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}
