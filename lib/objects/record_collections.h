// Collections of raw records: `tNRCollection`, sorted by a short-string key
// that ends each variable-length record, and `tRCollection` of fixed-size
// records in insertion order. Records are blocks from NewRecord, owned by
// the collection and freed with DisposeRecord. Stored forms:
// collection_format.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/objects/collection.h"

namespace objlib {

// A zeroed block of `size` bytes; nullptr when it cannot be allocated.
uint8_t* NewRecord(size_t size);
// Frees a block from NewRecord; nullptr is allowed.
void DisposeRecord(void* record);

// Records of KeyOffset + 1 + key length bytes: a short-string key at
// KeyOffset ends the record. Keys compare with ASCII letters folded.
class tNRCollection : public tSortedCollection {
  KALO_CLASS(tNRCollection, tSortedCollection)
 public:
  tNRCollection(int16_t limit, int16_t delta, uint16_t keyOffset, uint16_t recordSize);
  // Reads RecordSize and KeyOffset, then the common form.
  explicit tNRCollection(tStream& stream);
  ~tNRCollection() override;

  static int16_t StoreID() { return kStoreIdNRCollection; }
  void Store(tStream& stream) override;

  // Kept and stored for callers; nothing here depends on it.
  uint16_t RecordSize() const { return recordSize_; }
  uint16_t KeyOffset() const { return keyOffset_; }

  int Compare(const void* key1, const void* key2) override;
  // The address of the key inside the record.
  const void* KeyOf(void* item) override;
  void FreeItem(void* item) override;
  // Reads one record: its length comes from the key's length byte. A
  // record that cannot be allocated is skipped and read as nil.
  void* GetItem(tStream& stream) override;
  // A nil item is written as a zeroed record with an empty key, so that the
  // stream stays readable.
  void PutItem(tStream& stream, void* item) override;

 private:
  uint16_t recordSize_ = 0;
  uint16_t keyOffset_ = 0;
};

// Unsorted records of ItemSize bytes each.
class tRCollection : public tCollection {
  KALO_CLASS(tRCollection, tCollection)
 public:
  tRCollection(int16_t limit, int16_t delta, uint16_t itemSize);
  // ItemSize is read before the first item; 0 for a stored empty collection.
  explicit tRCollection(tStream& stream);
  ~tRCollection() override;

  static int16_t StoreID() { return kStoreIdRCollection; }
  // Counters, ItemSize (when there are items), the records.
  void Store(tStream& stream) override;

  uint16_t ItemSize() const { return itemSize_; }

  void FreeItem(void* item) override;
  // The first call of a load reads ItemSize first. A record that cannot be
  // allocated is skipped and read as nil.
  void* GetItem(tStream& stream) override;
  // A nil item is written as ItemSize zero bytes.
  void PutItem(tStream& stream, void* item) override;

 private:
  uint16_t itemSize_ = 0;
  bool itemSizeRead_ = false;
};

}  // namespace objlib
