// Table data in the shared cache (engine/cache): the constants image (the
// whole permanent part and associator of a table that cannot change while it
// is open), the reference array of an index, and the record images of a
// table's change journal page by page. Each image reports what it serves
// from the cache with the event "1FKK1LAEB"; a table's files report their
// I/O with "BCHSPFDUR".
//
// Descriptors in the small pools (small_pool_format.h):
//   constants image, pool "CRP", 20 bytes: number, data offset, data size,
//     .KDT length, .KAS length; the data is the .KDT, then the .KAS.
//     Identity: the table's full name and the int32 1.
//   index reference image, pool "IRP", 12 bytes: number, data offset, data
//     size; the data is the plain reference array. Identity: the table's
//     full name, the int32 2, the int32 element number and the index's
//     stamp (tTableIndex::ReadStamp), so an index written again is a new
//     object and no station is served the old array.
// The journal-records image uses the paged pool "PPool" under the table's
// full name, object kind 3.
#pragma once

#include <cstdint>
#include <string>

#include "engine/cache/object_image.h"
#include "engine/cache/paged_image.h"
#include "engine/io/db_file.h"

class tTab;
class tTableIndex;
using tTabHandle = tTab**;

inline constexpr char kEvCacheRead[] = "1FKK1LAEB";
inline constexpr char kEvTableIO[] = "BCHSPFDUR";

enum : int32_t { kImageConstants = 1, kImageIndexRef = 2, kImageJournal = 3 };

// The data of "1FKK1LAEB".
struct tEvent_CacheRead {
  tTabHandle Table;  // the table's first handle
  int32_t Kind;      // kImage...
  int32_t Bytes;     // read from the cache
};
// The data of "BCHSPFDUR".
struct tEvent_TableIO {
  tTabHandle Table;
  int32_t FileKind;  // 0 to 4
  tInfo_DataIO* Info;
};

class tTabConstImage : public tSmallObjectImage {
  KALO_CLASS(tTabConstImage, tSmallObjectImage)
 public:
  // The table's .KDT and .KAS, with their current lengths; both must be
  // open. The table must outlive the image.
  explicit tTabConstImage(tTab& table);
  // Detaches from both files.
  ~tTabConstImage() override;

  bool IsRemoteData() override;
  int32_t TotalDataSize() override { return kdtLength_ + kasLength_; }
  uint32_t ADataSize() override { return 20; }
  void SetAData(char* descriptor) override;
  // Reads both files whole (a failure raises and leaves the files as they
  // were), then serves their reads: the .KDT as part 0, the .KAS as part 1.
  void FillCache(char* descriptor, void* dest) override;
  void CreateId(std::string& name, std::string& key) override;
  // The pool's test, then the manager's limits in KB: per table at least 0
  // and at least the total size; in all at least the cache's mapped size
  // plus the total size.
  bool CanUpLoad() override;
  int32_t DoRead(int32_t part, uint32_t pos, void* buf, uint32_t len) override;
  void NotifyCacheRead(int32_t count) override;

  int32_t KdtLength() const { return kdtLength_; }
  int32_t KasLength() const { return kasLength_; }

 private:
  void Detach();

  tTab& table_;
  int32_t kdtLength_;
  int32_t kasLength_;
};

class tIndexRefImage : public tSmallObjectImage {
  KALO_CLASS(tIndexRefImage, tSmallObjectImage)
 public:
  // `index` must outlive the image; `stamp` is its ReadStamp.
  tIndexRefImage(tTableIndex& index, std::string stamp);
  ~tIndexRefImage() override;

  bool IsRemoteData() override;
  int32_t TotalDataSize() override;
  uint32_t ADataSize() override { return 12; }
  void SetAData(char* descriptor) override;
  // Reads the reference array through the associator stream with the
  // element's page byte: the cache holds plain keys.
  void FillCache(char* descriptor, void* dest) override;
  void CreateId(std::string& name, std::string& key) override;
  // Takes the pool lock and answers the cached array's address (reporting
  // the read), or nullptr (no lock held) when the cache lost it. The lock is
  // held until FreeAddr.
  void* GetAddr() override;
  void NotifyCacheRead(int32_t count) override;

 private:
  tTableIndex& index_;
  std::string stamp_;
};

class tKDRImage : public tPagedObjectImage {
  KALO_CLASS(tKDRImage, tPagedObjectImage)
 public:
  // Attaches itself to the table's .KDR, which must be open.
  explicit tKDRImage(tTab& table);
  ~tKDRImage() override;

  // The committed end of the record images.
  int32_t ObjectSize() override;
  // The committed end minus `pos`.
  int32_t CacheableBytes(int32_t handle, int32_t pos, int32_t len) override;
  // Straight from the file, its position kept.
  int32_t DoHardRead(int32_t handle, uint32_t pos, void* buf, uint32_t len) override;
  void NotifyCacheRead(int32_t count) override;

 private:
  tTab& table_;
};

// Sends "1FKK1LAEB" for `table`.
void SendCacheRead(const tTab& table, int32_t kind, int32_t bytes);
