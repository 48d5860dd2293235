// Sorted collections of strings: `tStringCollection` of heap short strings
// (core/text/short_str.h) and `tStrCollection` of zero-terminated strings.
// Both own their strings and compare them byte by byte, case-sensitive;
// a nil item sorts as the empty string. Stored forms: collection_format.h.
#pragma once

#include "lib/objects/collection.h"

namespace objlib {

// Items are PShortString from NewShortStr (or NullShortStr / nullptr);
// freed with DisposeShortStr.
class tStringCollection : public tSortedCollection {
  KALO_CLASS(tStringCollection, tSortedCollection)
 public:
  tStringCollection(int16_t limit, int16_t delta) : tSortedCollection(limit, delta) {}
  explicit tStringCollection(tStream& stream);
  ~tStringCollection() override;

  static int16_t StoreID() { return kStoreIdStringCollection; }

  int Compare(const void* key1, const void* key2) override;
  void FreeItem(void* item) override;
  void* GetItem(tStream& stream) override;
  void PutItem(tStream& stream, void* item) override;
};

// Items are zero-terminated strings allocated with new char[] (as
// tStream::StrRead returns them) or nullptr; freed with StrDispose.
class tStrCollection : public tSortedCollection {
  KALO_CLASS(tStrCollection, tSortedCollection)
 public:
  tStrCollection(int16_t limit, int16_t delta) : tSortedCollection(limit, delta) {}
  explicit tStrCollection(tStream& stream);
  ~tStrCollection() override;

  static int16_t StoreID() { return kStoreIdStrCollection; }

  int Compare(const void* key1, const void* key2) override;
  void FreeItem(void* item) override;
  void* GetItem(tStream& stream) override;
  void PutItem(tStream& stream, void* item) override;
};

}  // namespace objlib
