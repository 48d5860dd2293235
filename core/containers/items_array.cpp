// Growable pointer arrays with 16-bit counts.
#include "core/containers/items_array.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

const char* const _stCollectionIndexError = "Индекс коллекции (%d) вне границ";
const char* const _stCollectionOverflow = "Переполнение коллекции";

ECollectionException MakeCollectionException(int code, int info) {
  switch (code) {
    case -1:
      return ECollectionException(Format(_stCollectionIndexError, info));
    case -2:
      return ECollectionException(_stCollectionOverflow);
    default:
      return ECollectionException(std::string());
  }
}

TItemsArray::TItemsArray(int aLimit, int aDelta) : delta_(static_cast<int16_t>(aDelta)) {
  SetLimit(aLimit);
}

TItemsArray::~TItemsArray() { FreeAllLogged(*this); }

void* TItemsArray::At(int index) const {
  if (index < 0 || index >= count_) Error(-1, index);
  return items_[index];
}

int TItemsArray::AtInsert(int index, void* item) {
  if (index < 0 || index > count_) Error(-1, index);
  if (count_ == limit_) {
    int step = delta_;
    if (limit_ >= 1025) step = std::max(std::min(limit_ / 16, 256), static_cast<int>(delta_));
    SetLimit(static_cast<int16_t>(limit_ + step));
    if (count_ == limit_) Error(-2, index);
  }
  std::copy_backward(items_.begin() + index, items_.begin() + count_, items_.begin() + count_ + 1);
  items_[index] = item;
  ++count_;
  return index;
}

void TItemsArray::AtDelete(int index) {
  if (index < 0 || index >= count_) Error(-1, index);
  std::copy(items_.begin() + index + 1, items_.begin() + count_, items_.begin() + index);
  --count_;
}

void TItemsArray::AtFree(int index) {
  void* item = At(index);
  AtDelete(index);
  FreeItem(item);
}

void TItemsArray::Delete(void* item) { AtDelete(IndexOf(item)); }

void TItemsArray::FreeAll() {
  for (int i = 0; i < count_; ++i) {
    try {
      FreeItem(items_[i]);
    } catch (...) {
      // Keep only the items not yet freed, so none is freed twice later.
      std::copy(items_.begin() + i + 1, items_.begin() + count_, items_.begin());
      count_ = static_cast<int16_t>(count_ - i - 1);
      throw;
    }
  }
  count_ = 0;
}

void TItemsArray::SetLimit(int aLimit) {
  if (aLimit < count_) {
    aLimit = count_;
  } else if (aLimit > kMaxItemsArrayLimit) {
    aLimit = kMaxItemsArrayLimit;
  }
  limit_ = static_cast<int16_t>(aLimit);
  items_.resize(limit_);
  if (items_.capacity() > items_.size()) items_.shrink_to_fit();
}

void TItemsArray::FreeItem(void* item) { FreeObject(static_cast<TObject*>(item)); }

int TItemsArray::IndexOf(void* item) {
  auto end = items_.begin() + count_;
  auto it = std::find(items_.begin(), end, item);
  return it == end ? -1 : static_cast<int>(it - items_.begin());
}

void TItemsArray::Insert(void* item) { AtInsert(count_, item); }

void TItemsArray::Error(int code, int info) { throw MakeCollectionException(code, info); }

int TSortedItemsArray::IndexOf(void* item) {
  int i = 0;
  if (!Search(KeyOf(item), i)) return -1;
  if (!duplicates_) return i;
  for (; i < Count(); ++i) {
    if (ItemAt(i) == item) return i;
  }
  return -1;
}

int TSortedItemsArray::InsertSorted(void* item) {
  int i = 0;
  if (Search(KeyOf(item), i) && !duplicates_) return -1;
  return AtInsert(i, item);
}

void TSortedItemsArray::Insert(void* item) { InsertSorted(item); }

bool TSortedItemsArray::Search(const void* key, int& index) {
  return SearchBy([&](void* item) { return Compare(KeyOf(item), key); }, index);
}

void TStringItemsArray::Add(std::string_view s) {
  auto* copy = new std::string(s);
  int index = -1;
  try {
    index = InsertSorted(copy);
  } catch (...) {
    delete copy;
    throw;
  }
  // A refused duplicate would otherwise be lost memory.
  if (index < 0) delete copy;
}

void TStringItemsArray::FreeItem(void* item) { delete static_cast<std::string*>(item); }

int TStringItemsArray::Compare(const void* key1, const void* key2) {
  return CompareOrdinal(*static_cast<const std::string*>(key1),
                        *static_cast<const std::string*>(key2));
}
