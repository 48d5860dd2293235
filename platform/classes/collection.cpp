/*
 * Keeps an owning list of items and reports changes to it through the virtual Update. Items enter
 * and leave through SetCollection, which calls InsertItem and RemoveItem so that the vector and
 * the item's back pointer agree; freeing an item therefore also removes it. Reports are held back
 * while the update count is above zero, and the EndUpdate that brings it to zero sends one for the
 * whole collection.
 */
#include "platform/classes/collection.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

// --- TCollectionItem ---

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* Value) {
  if (collection_ == Value) return;
  // Leaving comes first so that the item is never in two vectors. The new collection gives it a
  // new ID.
  if (collection_ != nullptr) collection_->RemoveItem(this);
  if (Value != nullptr) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (collection_ == nullptr) return -1;
  auto& items = collection_->items_;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int current = Index();
  if (current < 0 || current == Value) return;
  auto& items = collection_->items_;
  // The item still counts in the size here, so the last valid index is size minus one. Moving A to
  // 9 in A, B, C clamps to 2 and gives B, C, A.
  Value = std::clamp(Value, 0, static_cast<int>(items.size()) - 1);
  items.erase(items.begin() + current);
  items.insert(items.begin() + Value, this);
  Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
  if (collection_ != nullptr) collection_->Changed(AllItems ? nullptr : this);
}

// --- TCollection ---

TCollection::TCollection(TClass ItemClass, TPersistent* Owner)
    : itemClass_(ItemClass), owner_(Owner) {}

TCollection::~TCollection() {
  updateCount_ = 1;  // nobody is told of a dying collection
  // The count goes from 1 to 2 and back to 1 inside Clear, never reaching the zero that would run
  // Update.
  Clear();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) {
    throw EListError(Format("%s (%d)", _SListIndexError, Index));
  }
  return items_[Index];
}

TCollectionItem* TCollection::Add() {
  TObject* obj = itemClass_->CreateInstance();
  auto* item = As<TCollectionItem>(obj);
  if (item == nullptr) {
    // The object has not joined the collection yet, so nothing else would free it.
    FreeObject(obj);
    throw EInvalidOperation(
        Format("Класс \"%s\" не является элементом коллекции", itemClass_->name));
  }
  item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* item = Add();
  // Add has already appended the item, so an Index outside the range is clamped instead of raising
  // an error.
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) { FreeObject(Items(Index)); }

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  while (!items_.empty()) FreeObject(items_.back());
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* item : items_) {
    if (item->id_ == ID) return item;
  }
  return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  if (--updateCount_ == 0) Changed(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* source = As<TCollection>(Source);
  if (source == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this, Clear would free the very items about to be copied.
  if (source == this) return;
  BeginUpdate();
  // Closes the update even when copying an item throws. An exception leaving a destructor would
  // end the program, hence the wrapper around EndUpdate.
  struct EndGuard {
    TCollection* c;
    ~EndGuard() {
      LogFailureOf("Коллекция: обновление не завершено", [&] { c->EndUpdate(); });
    }
  } guard{this};
  Clear();
  for (TCollectionItem* item : source->items_) Add()->Assign(item);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed(TCollectionItem* Item) {
  if (updateCount_ == 0) Update(Item);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  items_.push_back(Item);
  Item->collection_ = this;
  // The counter is not reset by Clear, so IDs are not reused: after items 0 to 2 are freed, the
  // next gets 3.
  Item->id_ = nextId_++;
  Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  std::erase(items_, Item);
  Item->collection_ = nullptr;
  Changed(nullptr);
}
