// `TFileCollection`: the records of a directory search, sorted with files
// first, then directories, then "..". Stored form: collection_format.h.
#pragma once

#include <cstdint>
#include <string>

#include "lib/objects/collection.h"

namespace objlib {

// The directory attribute bit of a search record.
inline constexpr int32_t kFileAttrDirectory = 0x10;

// One directory-search result.
struct tFileSearchRec {
  int32_t Time = 0;  // packed date and time of the file system
  int64_t Size = 0;
  int32_t Attr = 0;
  std::string Name;
};

// Items are tFileSearchRec allocated with new; the collection deletes them.
class TFileCollection : public tSortedCollection {
  KALO_CLASS(TFileCollection, tSortedCollection)
 public:
  TFileCollection(int16_t limit, int16_t delta) : tSortedCollection(limit, delta) {}
  explicit TFileCollection(tStream& stream);
  ~TFileCollection() override;

  static int16_t StoreID() { return kStoreIdFileCollection; }

  // ".." after everything, directories after files, names with ASCII
  // letters folded.
  int Compare(const void* key1, const void* key2) override;
  void FreeItem(void* item) override;
  void* GetItem(tStream& stream) override;
  // A nil item is written as an empty record.
  void PutItem(tStream& stream, void* item) override;
};

}  // namespace objlib
