// Table data in the shared cache.
#include "engine/tables/table_images.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/sys/paths.h"
#include "engine/base/context.h"
#include "engine/base/exceptions.h"
#include "engine/cache/dictionary.h"
#include "engine/cache/pool.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/table.h"
#include "engine/tables/table_index.h"
#include "engine/tables/table_manager.h"
#include "platform/rtl/coding.h"

namespace {

// Byte offsets of the descriptor fields that the images fill in themselves. SetAData writes them
// and DoRead finds the two file lengths again by the same offsets.
constexpr int32_t kDataSizeOffset = 8;
constexpr int32_t kKdtLengthOffset = 12;
constexpr int32_t kKasLengthOffset = 16;

tCRDictionary& DictionaryOf(const tTab& table) { return *table.Manager().IO().Dictionary(); }

// Packs each value into four bytes, in list order, so that keys of different kinds or elements
// differ byte for byte.
std::string Int32Bytes(std::initializer_list<int32_t> values) {
  std::string out;
  for (int32_t v : values) PutFixed32(&out, static_cast<uint32_t>(v));
  return out;
}

bool OnNetwork(const tTab& table) { return PathStyle(table.Folder()) == 0; }

// Reads `len` bytes at `pos` of `file` into `dest`; raises EKSCException(-1).
void ReadWhole(tDBFile* file, int32_t pos, void* dest, int32_t len) {
  if (len > 0 && amReadFile(file, pos, dest, len) != kKsOk) throw EKSCException(kKsIOError);
}

}  // namespace

void SendCacheRead(const tTab& table, int32_t kind, int32_t bytes) {
  tEvent_CacheRead data{table.FirstHandle(), kind, bytes};
  table.Manager().IO().Context().UserInfo().EventNotify(kEvCacheRead, &data);
}

// Constants image ------------------------------------------------------------

tTabConstImage::tTabConstImage(tTab& table)
    : tSmallObjectImage(DictionaryOf(table), "CRP"),
      table_(table),
      kdtLength_(amFileLength(table.File(kKindData))),
      kasLength_(amFileLength(table.File(kKindAssoc))) {
  // Raised in the constructor, so this class's destructor does not run; neither file has been
  // attached at this point.
  if (kdtLength_ < 0 || kasLength_ < 0) throw EKSCException(kKsIOError);
}

tTabConstImage::~tTabConstImage() {
  // The files must stop pointing at this image before its cache data is released, or a later read
  // would go through an image that is gone.
  Detach();
  ReleaseCache();
}

void tTabConstImage::Detach() {
  for (int16_t kind : {kKindAssoc, kKindData}) {
    // A file that the table no longer has is skipped.
    if (tDBFile* f = table_.File(kind)) f->SetCacheImage(nullptr, 0);
  }
}

bool tTabConstImage::IsRemoteData() { return OnNetwork(table_); }

void tTabConstImage::SetAData(char* descriptor) {
  EncodeFixed32(descriptor + kDataSizeOffset, static_cast<uint32_t>(TotalDataSize()));
  EncodeFixed32(descriptor + kKdtLengthOffset, static_cast<uint32_t>(kdtLength_));
  EncodeFixed32(descriptor + kKasLengthOffset, static_cast<uint32_t>(kasLength_));
}

void tTabConstImage::FillCache(char*, void* dest) {
  ReadWhole(table_.File(kKindData), 0, dest, kdtLength_);
  ReadWhole(table_.File(kKindAssoc), 0, static_cast<char*>(dest) + kdtLength_, kasLength_);
  // Attached only once both parts are complete. The second argument comes back as `part` in
  // DoRead: 0 reads from the start of the data, 1 from behind the .KDT.
  table_.File(kKindData)->SetCacheImage(this, 0);
  table_.File(kKindAssoc)->SetCacheImage(this, 1);
}

void tTabConstImage::CreateId(std::string& name, std::string& key) {
  name = table_.FullTabName();
  key = Int32Bytes({kImageConstants});
}

bool tTabConstImage::CanUpLoad() {
  if (!tSmallObjectImage::CanUpLoad()) return false;
  const tTableManagerParams& limits = table_.Manager().Params();
  // Both sizes are rounded up to whole KB, so 1025 bytes count as 2. With CRPoolSize 1000 and 960
  // KB mapped, a table of 41000 bytes counts as 41 KB and is refused, since 1001 exceeds 1000. A
  // negative MaxCRSize refuses every table.
  const int64_t totalKB = (int64_t{TotalDataSize()} + 1023) / 1024;
  const int64_t mappedKB = (Pool()->Dictionary().TotalPoolsSize() + 1023) / 1024;
  return limits.MaxCRSize >= 0 && limits.MaxCRSize >= totalKB &&
         limits.CRPoolSize >= mappedKB + totalKB;
}

int32_t tTabConstImage::DoRead(int32_t part, uint32_t pos, void* buf, uint32_t len) {
  // Held until the copy is done, so the descriptor and the data it leads to are used under one
  // lock.
  tPoolLock lock(*Pool());
  const char* d = FindAData();
  // -1 tells the caller that the cache no longer has the object, unlike 0, which means that `pos`
  // is at or past the end of the part.
  if (d == nullptr) return -1;
  const int32_t kdt = static_cast<int32_t>(DecodeFixed32(d + kKdtLengthOffset));
  const int32_t kas = static_cast<int32_t>(DecodeFixed32(d + kKasLengthOffset));
  const int64_t partLength = part == 1 ? kas : kdt;
  // Cuts the read at the end of the part. For a part of 1000 bytes, a read of 200 at 900 gives
  // 100, and one at 1200 gives 0 because the negative rest is clamped. The 64-bit type keeps that
  // rest negative.
  const int64_t n = std::clamp<int64_t>(partLength - pos, 0, len);
  if (n > 0) std::memcpy(buf, CachedData(d) + (part == 1 ? kdt : 0) + pos, static_cast<size_t>(n));
  return static_cast<int32_t>(n);
}

void tTabConstImage::NotifyCacheRead(int32_t count) {
  SendCacheRead(table_, kImageConstants, count);
}

// Index reference image ------------------------------------------------------

tIndexRefImage::tIndexRefImage(tTableIndex& index, std::string stamp)
    : tSmallObjectImage(DictionaryOf(index.Table()), "IRP"),
      index_(index),
      stamp_(std::move(stamp)) {}

// Gives up only the cache data. No file is attached to this image, so there is nothing to detach.
tIndexRefImage::~tIndexRefImage() { ReleaseCache(); }

bool tIndexRefImage::IsRemoteData() { return OnNetwork(index_.Table()); }

int32_t tIndexRefImage::TotalDataSize() { return index_.GetRefSize(); }

void tIndexRefImage::SetAData(char* descriptor) {
  EncodeFixed32(descriptor + kDataSizeOffset, static_cast<uint32_t>(TotalDataSize()));
}

void tIndexRefImage::FillCache(char*, void* dest) {
  tKASFileStream kas(index_.Table().File(kKindAssoc), false);
  // Has to be set before the read, so that the stream deciphers the array on its way into the
  // cache and users of GetAddr can compare keys directly.
  kas.SetPageByte(index_.Detail().AssocChar);
  kas.Seek(index_.RefPos(), soFromBeginning);
  kas.ReadBuffer(dest, TotalDataSize());
}

void tIndexRefImage::CreateId(std::string& name, std::string& key) {
  name = index_.Table().FullTabName();
  // The element number keeps the indexes of one table apart. With the 24-byte stamp the key is 32
  // bytes long.
  key = Int32Bytes({kImageIndexRef, index_.Element()}) + stamp_;
}

void* tIndexRefImage::GetAddr() {
  // Locked by hand and not with tPoolLock, because the lock has to outlive this call: the returned
  // address is used until FreeAddr. Only the path without data unlocks here.
  Pool()->Lock();
  const char* d = FindAData();
  if (d == nullptr) {
    Pool()->UnLock();
    return nullptr;
  }
  // Reports the whole array at each call, however little of it the caller then looks at.
  NotifyCacheRead(TotalDataSize());
  return CachedData(d);
}

void tIndexRefImage::NotifyCacheRead(int32_t count) {
  SendCacheRead(index_.Table(), kImageIndexRef, count);
}

// Journal-records image ------------------------------------------------------

tKDRImage::tKDRImage(tTab& table)
    : tPagedObjectImage(DictionaryOf(table), table.FullTabName(), "PPool", kImageJournal),
      table_(table) {
  // The image joins the pool before the file learns of it, so reads of the .KDR are not sent to an
  // image that is still outside the pool.
  AddToPool();
  table.File(kKindRecords)->SetCacheImage(this, 0);
}

tKDRImage::~tKDRImage() {
  // As with the constants image, the file is detached before the cache data is released.
  if (tDBFile* f = table_.File(kKindRecords)) f->SetCacheImage(nullptr, 0);
  ReleaseCache();
}

int32_t tKDRImage::ObjectSize() { return table_.CommittedRecordsEnd(); }

int32_t tKDRImage::CacheableBytes(int32_t, int32_t pos, int32_t) {
  // `len` plays no part: with a committed end of 5000 and `pos` 4096 the answer is 904. At or past
  // the committed end it is zero or negative, which keeps uncommitted records out of the shared
  // pages.
  return table_.CommittedRecordsEnd() - pos;
}

int32_t tKDRImage::DoHardRead(int32_t, uint32_t pos, void* buf, uint32_t len) {
  tDBFile* f = table_.File(kKindRecords);
  // Other code shares this file object and its position, so the position is saved here and put
  // back after the read, also when the read came up short.
  const int32_t kept = f->Position();
  f->FFileSeek(static_cast<int32_t>(pos), 0);
  const int32_t n = f->FileReadD(buf, static_cast<int32_t>(len), false);
  f->FFileSeek(kept, 0);
  return n;
}

void tKDRImage::NotifyCacheRead(int32_t count) { SendCacheRead(table_, kImageJournal, count); }
