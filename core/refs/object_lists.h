// Two small object collections: `TObjectsArray`, a sorted array of distinct
// object references ordered by address that owns nothing, and
// `TSObjectList`, a list of objects that may own them.
#pragma once

#include <vector>

#include "core/bus/sbase_class.h"
#include "core/containers/items_array.h"

class TObjectsArray : public TSortedItemsArray {
  KALO_CLASS(TObjectsArray, TSortedItemsArray)
 public:
  TObjectsArray(int aLimit = 5, int aDelta = 5) : TSortedItemsArray(aLimit, aDelta) {}
  // Empties the array through the override: the base would free the items.
  ~TObjectsArray() override { FreeAll(); }

  TObject* Object(int index) const { return static_cast<TObject*>(At(index)); }

  void FreeItem(void*) override {}
  int Compare(const void* key1, const void* key2) override;
};

// A list of objects in insertion order. With owns-objects set (fixed at
// construction) destroying the list frees every object it still holds, in
// list order; taking an item out never frees it.
class TSObjectList : public TSBaseClass {
  KALO_CLASS(TSObjectList, TSBaseClass)
 public:
  explicit TSObjectList(bool ownsObjects = false) : ownsObjects_(ownsObjects) {}

  bool OwnsObjects() const { return ownsObjects_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError for an index outside 0 .. Count-1.
  TObject* Items(int index) const;
  int Add(TObject* obj);
  void Insert(int index, TObject* obj);
  // Takes the item at `index` out (raises EListError outside the list).
  void Delete(int index);
  // Takes the first occurrence of `obj` out; returns its index or -1.
  int Remove(TObject* obj);
  int IndexOf(const TObject* obj) const;
  // Empties the list without freeing anything.
  void Clear() { items_.clear(); }

 protected:
  ~TSObjectList() override;

 private:
  void CheckIndex(int index, int count) const;

  std::vector<TObject*> items_;
  bool ownsObjects_;
};
