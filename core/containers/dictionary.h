// `TDictionary` numbers strings 1, 2, 3 ... in the order of their first
// appearance and finds a string's number by binary search in its sorted
// index (`TDictionaryIndex`). The event bus interns event ids with one
// dictionary per thread; numbers are never reused or removed, so a number
// stays valid for the life of the dictionary.
#pragma once

#include <string>
#include <string_view>

#include "core/containers/items_array.h"

class TDictionary;

// The numbers 1 .. Count of the owning dictionary (stored in the pointer
// slots), sorted by the strings that they name. Owns nothing.
class TDictionaryIndex : public TSortedItemsArray {
  KALO_CLASS(TDictionaryIndex, TSortedItemsArray)
 public:
  TDictionaryIndex(int aLimit, int aDelta) : TSortedItemsArray(aLimit, aDelta) {}
  ~TDictionaryIndex() override { FreeAll(); }

  TDictionary* Owner() const { return owner_; }
  void SetOwner(TDictionary* owner) { owner_ = owner; }

  // Searches by the string itself.
  bool SearchName(std::string_view name, int& index);
  int NumberAt(int index) const { return static_cast<int>(reinterpret_cast<intptr_t>(At(index))); }

  void FreeItem(void*) override {}
  int Compare(const void* key1, const void* key2) override;
  // The owner's string (a const std::string*) for the item's number.
  const void* KeyOf(void* item) override;

 private:
  TDictionary* owner_ = nullptr;
};

// Item N-1 is the string with number N (a std::string* owned by the
// dictionary).
class TDictionary : public TItemsArray {
  KALO_CLASS(TDictionary, TItemsArray)
 public:
  TDictionary();
  ~TDictionary() override;
  TDictionary(const TDictionary&) = delete;
  TDictionary& operator=(const TDictionary&) = delete;

  TDictionaryIndex* Index() const { return index_; }

  // The number of `s` (case-sensitive), given on first use. Raises the
  // overflow error when 16380 strings are already numbered.
  int Number(std::string_view s);
  // The string of number `n`, or nullptr when n < 1 or n > Count.
  const std::string* NamePtr(int n) const;
  // `s` := the string of number `n` (empty for an invalid number).
  void Name(int n, std::string& s) const;

  void FreeItem(void* item) override;

 private:
  TDictionaryIndex* index_;
};
