// Growable pointer arrays with 16-bit counts: the plain array `TItemsArray`,
// its sorted form `TSortedItemsArray` and the sorted string array
// `TStringItemsArray`.
//
// Every array holds at most 16380 items (the counts are signed 16-bit
// values). The event bus keeps its per-object event and attribute lists in
// sorted arrays, and the dictionary (dictionary.h) is built on them.
// Index and overflow errors raise `ECollectionException`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/object.h"

// The largest number of items an array can hold.
inline constexpr int kMaxItemsArrayLimit = 16380;

// Resource strings of the arrays' errors.
extern const char* const _stCollectionIndexError;  // 65367, "%d" is the index
extern const char* const _stCollectionOverflow;    // 65368

// The exception of an item array: code -1 is an index out of bounds (`info`
// is the index), -2 an overflow; any other code has an empty message.
ECollectionException MakeCollectionException(int code, int info);

// A growable array of pointers. Owns its items in the sense that `FreeItem`
// releases them (as objects through FreeObject by default) when the array
// frees them with `AtFree`, `FreeAll` or its destruction; `AtDelete` and
// `Delete` only take an item out. A descendant that overrides FreeItem calls
// FreeAll in its own destructor: the base destructor no longer reaches the
// override.
class TItemsArray : public TObject {
  KALO_CLASS(TItemsArray, TObject)
 public:
  // `aLimit` slots are allocated at once (capped at 16380); a full array grows
  // by `aDelta` slots, or by a sixteenth (at most 256) when larger than 1024.
  TItemsArray(int aLimit, int aDelta);
  ~TItemsArray() override;

  int Count() const { return count_; }
  int Limit() const { return limit_; }
  int Delta() const { return delta_; }

  // Raises the index error unless 0 <= index < Count.
  void* At(int index) const;
  // Inserts at 0 <= index <= Count, growing when full; returns index. Raises
  // the index error for another index and the overflow error when the array
  // cannot grow (16380 items, or a growth step of 0).
  int AtInsert(int index, void* item);
  // Takes the item out without freeing it; raises the index error.
  void AtDelete(int index);
  // Takes the item out and frees it with FreeItem.
  void AtFree(int index);
  // AtDelete(IndexOf(item)); an absent item raises the index error for -1.
  void Delete(void* item);
  // Frees every item, first to last; keeps the allocated slots.
  void FreeAll();
  // Sets the number of slots: never below Count, never above 16380.
  void SetLimit(int aLimit);

  virtual void FreeItem(void* item);
  // The first index holding exactly this pointer, or -1.
  virtual int IndexOf(void* item);
  // Appends.
  virtual void Insert(void* item);

  [[noreturn]] static void Error(int code, int info);

 protected:
  void* ItemAt(int index) const { return items_[index]; }

 private:
  std::vector<void*> items_;  // Limit slots, the first Count in use
  int16_t count_ = 0;
  int16_t limit_ = 0;
  int16_t delta_ = 0;
};

// An array kept sorted by the keys of its items. Descendants define Compare
// (and KeyOf when the key is not the item itself).
class TSortedItemsArray : public TItemsArray {
  KALO_CLASS(TSortedItemsArray, TItemsArray)
 public:
  using TItemsArray::TItemsArray;

  // Equal keys are refused (silently) unless Duplicates is set.
  bool Duplicates() const { return duplicates_; }
  void SetDuplicates(bool value) { duplicates_ = value; }

  // Finds the item's key; with Duplicates, scans the equal keys for this very
  // pointer. -1 when absent.
  int IndexOf(void* item) override;
  // Inserts at the key's place; does nothing when the key is present and
  // Duplicates is not set (InsertSorted tells the two apart).
  void Insert(void* item) override;
  // Insert, returning the index used or -1 when the item was refused.
  int InsertSorted(void* item);

  // Negative, zero or positive as key1 sorts before, with or after key2.
  virtual int Compare(const void* key1, const void* key2) = 0;
  virtual const void* KeyOf(void* item) { return item; }
  // Binary search: true when the key is present. `index` is then the equal
  // key's position (with Duplicates, the first of them), otherwise the
  // position where the key would be inserted.
  virtual bool Search(const void* key, int& index);

 protected:
  // The binary search of Search with the comparison given as
  // `compare(item)`, the sign of (key of item) against the searched key.
  // Lets descendants search by a key of another type (a string_view).
  template <class F>
  bool SearchBy(F&& compare, int& index) {
    int l = 0;
    int h = Count() - 1;
    bool found = false;
    while (l <= h) {
      int i = (l + h) >> 1;
      int c = compare(ItemAt(i));
      if (c < 0) {
        l = i + 1;
      } else {
        h = i - 1;
        if (c == 0) {
          found = true;
          if (!duplicates_) l = i;
        }
      }
    }
    index = l;
    return found;
  }

 private:
  bool duplicates_ = false;
};

// Ordinal (byte by byte, unsigned), case-sensitive comparison of 1251 texts.
inline int CompareOrdinal(std::string_view a, std::string_view b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A sorted array of strings that it owns (each item is a std::string*).
class TStringItemsArray : public TSortedItemsArray {
  KALO_CLASS(TStringItemsArray, TSortedItemsArray)
 public:
  using TSortedItemsArray::TSortedItemsArray;
  ~TStringItemsArray() override { FreeAll(); }

  // Adds a copy of `s` at its place; a string already present is not added
  // unless Duplicates is set.
  void Add(std::string_view s);
  const std::string& Str(int index) const { return *static_cast<std::string*>(At(index)); }

  void FreeItem(void* item) override;
  int Compare(const void* key1, const void* key2) override;
};
