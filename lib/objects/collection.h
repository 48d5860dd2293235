// The collection family's base: `tCollection`, a storable growable array of
// item pointers with 16-bit counts, `tTempCollection`, which does not own
// its items, and `tSortedCollection`, which keeps its items ordered by key.
// The string and record collections are in string_collections.h,
// record_collections.h and file_collection.h; the stored form is in
// collection_format.h.
//
// Item kinds differ only in four virtual operations: FreeItem, GetItem,
// PutItem and (sorted) Compare. A C++ destructor does not reach overrides,
// so every class that overrides FreeItem frees its items in its own
// destructor; for the same reason a load constructor loads through `Load`
// in the body of the most derived class, which passes `kDeferLoad` to its
// parent. Index and overflow errors raise ECollectionException (code -1
// with the index, -2 with the insertion index). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/objects/collection_format.h"
#include "lib/objects/sobject.h"

namespace objlib {

class tCollection : public tSObject {
  KALO_CLASS(tCollection, tSObject)
 public:
  // Items nil, Count 0, then SetLimit(limit).
  tCollection(int16_t limit, int16_t delta);
  // Reads the stored form. Raises the stream's errors, and -1 / -2 for a
  // negative count or one above the stored (capped) limit; on failure the
  // items read so far are freed.
  explicit tCollection(tStream& stream);
  // Frees every item (FreeAll) and the storage.
  ~tCollection() override;
  tCollection(const tCollection&) = delete;
  tCollection& operator=(const tCollection&) = delete;

  static int16_t StoreID() { return kStoreIdCollection; }
  // Counters, then each item by PutItem.
  void Store(tStream& stream) override;

  int16_t Count() const { return count_; }
  int16_t Limit() const { return limit_; }
  int16_t Delta() const { return delta_; }
  // The storage, Limit slots; nullptr when Limit is 0.
  void** Items() { return items_.empty() ? nullptr : items_.data(); }

  // Index outside 0 .. Count - 1: error -1 with the index.
  void* At(int index) const;
  void AtPut(int index, void* item);
  // 0 <= index <= Count (else -1); grows when full (-2 when it cannot).
  bool AtInsert(int index, void* item);
  // Takes the item out without freeing it.
  void AtDelete(int index);
  // Takes the item out, then frees it.
  void AtFree(int index);
  // AtDelete(IndexOf(item)); an absent item is error -1 with index -1.
  void Delete(void* item);
  // Delete, then FreeItem.
  void ItemFree(void* item);
  // Count := 0; nothing freed, storage kept.
  void DeleteAll() { count_ = 0; }
  // Frees the items from the front.
  void FreeAll();
  // Removes nil items, keeping the order of the rest.
  void Pack();
  // Never below Count, never above 16380; 0 frees the storage.
  void SetLimit(int limit);
  // Raises ECollectionException with the code and the index concerned.
  [[noreturn]] virtual void RaiseException(int code, int info) const;

  // Releases an item; here the item is a tSObject, freed.
  virtual void FreeItem(void* item);
  // Reads one item; here an object record (the caller owns the result).
  virtual void* GetItem(tStream& stream);
  // The index of this very pointer, or -1.
  virtual int IndexOf(void* item);
  // Appends; true.
  virtual bool Insert(void* item);
  // Writes one item; here the item's object record.
  virtual void PutItem(tStream& stream, void* item);

 protected:
  struct tDeferLoad {};
  static constexpr tDeferLoad kDeferLoad{};
  // Constructs empty; the most derived class calls Load in its body.
  tCollection(tStream& stream, tDeferLoad) : tSObject(stream) {}
  // Reads counters and items, then LoadTail; frees what it read on failure.
  void Load(tStream& stream);
  // What follows the items in the stored form; nothing here.
  virtual void LoadTail(tStream& /*stream*/) {}
  void StoreCounters(tStream& stream);

 private:
  std::vector<void*> items_;  // Limit slots, the first Count in use
  int16_t count_ = 0;
  int16_t limit_ = 0;
  int16_t delta_ = 0;
};

// Holds items it does not own: freeing an item does nothing.
class tTempCollection : public tCollection {
  KALO_CLASS(tTempCollection, tCollection)
 public:
  tTempCollection(int16_t limit, int16_t delta) : tCollection(limit, delta) {}
  explicit tTempCollection(tStream& stream) : tCollection(stream, kDeferLoad) { Load(stream); }
  ~tTempCollection() override { DeleteAll(); }
  void FreeItem(void* /*item*/) override {}
};

// Items ordered by key (Compare over KeyOf). Equal keys occur only when
// Duplicates is set. Items are freed as tSObjects unless a descendant
// overrides FreeItem. Abstract: a descendant's load constructor passes
// kDeferLoad here and calls Load in its body.
class tSortedCollection : public tCollection {
  KALO_CLASS(tSortedCollection, tCollection)
 public:
  tSortedCollection(int16_t limit, int16_t delta) : tCollection(limit, delta) {}

  // Counters, items, then Duplicates.
  void Store(tStream& stream) override;

  bool Duplicates() const { return duplicates_; }
  void SetDuplicates(bool value) { duplicates_ = value; }

  // The search position of the item's key; with Duplicates the first
  // position from there on holding this very pointer. -1 when absent.
  int IndexOf(void* item) override;
  // Inserts at the search position; false, inserting nothing, when the key
  // exists and Duplicates is off.
  bool Insert(void* item) override;

  // Negative, 0 or positive as key1 sorts before, with or after key2.
  virtual int Compare(const void* key1, const void* key2) = 0;
  virtual const void* KeyOf(void* item) { return item; }
  // True when found. index: the first equal key, or where the key goes.
  virtual bool Search(const void* key, int& index);

 protected:
  tSortedCollection(tStream& stream, tDeferLoad d) : tCollection(stream, d) {}
  void LoadTail(tStream& stream) override;

 private:
  bool duplicates_ = false;
};

}  // namespace objlib
