// TFileCollection.
#include "lib/objects/file_collection.h"

#include <memory>

#include "lib/objects/stream.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace objlib {

namespace {

// Files 0, directories 1, ".." 2.
int Rank(const tFileSearchRec& r) {
  // Tested before the attribute, so a ".." entry that has the directory bit still ranks last.
  if (r.Name == "..") return 2;
  return (r.Attr & kFileAttrDirectory) != 0 ? 1 : 0;
}

}  // namespace

TFileCollection::TFileCollection(tStream& stream) : tSortedCollection(stream, kDeferLoad) {
  Load(stream);
}

TFileCollection::~TFileCollection() {
  // A FreeItem that throws must not escape a destructor.
  FreeAllLogged(*this);
}

// Rank decides before the name: file "b" precedes directory "a" because 0 < 1. A null key counts
// as an empty record, hence as a file with an empty name.
int TFileCollection::Compare(const void* key1, const void* key2) {
  static const tFileSearchRec kEmpty;
  const auto& a = key1 == nullptr ? kEmpty : *static_cast<const tFileSearchRec*>(key1);
  const auto& b = key2 == nullptr ? kEmpty : *static_cast<const tFileSearchRec*>(key2);
  int ra = Rank(a);
  int rb = Rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  return ra == 2 ? 0 : CompareText(a.Name, b.Name);
}

void TFileCollection::FreeItem(void* item) { delete static_cast<tFileSearchRec*>(item); }

void* TFileCollection::GetItem(tStream& stream) {
  // Holds the record until it is complete, so a stream error midway frees it.
  auto rec = std::make_unique<tFileSearchRec>();
  rec->Time = static_cast<int32_t>(stream.ReadLong());
  // The low half comes first, as PutItem writes it: 5368709120 is stored as 1073741824, then 1.
  // Widening the high half before the shift keeps its bits.
  uint32_t low = stream.ReadLong();
  uint32_t high = stream.ReadLong();
  rec->Size = static_cast<int64_t>((uint64_t{high} << 32) | low);
  rec->Attr = static_cast<int32_t>(stream.ReadLong());
  char* name = stream.StrRead();
  // A nil string leaves the name empty.
  if (name != nullptr) rec->Name = name;
  StrDispose(name);
  return rec.release();
}

void TFileCollection::PutItem(tStream& stream, void* item) {
  static const tFileSearchRec kEmpty;
  const auto& r = item == nullptr ? kEmpty : *static_cast<const tFileSearchRec*>(item);
  stream.WriteLong(static_cast<uint32_t>(r.Time));
  // Converted to unsigned so that the shift below moves plain bits even for a negative size.
  auto size = static_cast<uint64_t>(r.Size);
  stream.WriteLong(static_cast<uint32_t>(size));
  stream.WriteLong(static_cast<uint32_t>(size >> 32));
  stream.WriteLong(static_cast<uint32_t>(r.Attr));
  stream.StrWrite(r.Name.c_str());
}

}  // namespace objlib
