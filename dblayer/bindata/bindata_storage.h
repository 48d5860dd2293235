// `tBinDataStorage`: the open store of one table's binary data (the lock
// file and up to 256 volumes, bindata_format.h), its lock protocol and size
// cache (bindata_storage.cpp), and the putting and reading of resources
// (bindata_resources.cpp).
//
// Lock protocol. Bytes 0..1037 of the lock file are locked for a whole lock
// period (Lock .. final Unlock, nested by a count); within it every volume
// touched has its bytes 0..13 locked and its own used size compared with
// the lock file's entry once. Sizes read in a lock period are those the last
// period of any station left. Changed sizes are written at the final Unlock:
// first the changed volumes are made durable (their resources and heads),
// then the lock file's table (one positioned write, synced), then each
// volume's own used size; so a size never covers bytes that a crash lost.
//
// Modes: in cached mode (SetVirtual, counted) each volume stream stands
// behind a page cache of 32 pages of 2048 bytes; the store is read-only
// while cached and unlocked.
//
// One store object is used by one thread. Several store objects on the same
// files (in one process or many) exclude each other through the locks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_format.h"

class TStream;

// The outcome of a put; all 0 for a value of zero bytes.
struct tBinDataResourceInfo {
  int32_t Volume = 0;
  uint32_t Start = 0;
  uint32_t Length = 0;  // head + stored data
  int32_t CRC = 0;
};

// The event a store sends to itself for its cipher key (a 9-byte short
// string, zeroed); the owner of the store answers it.
inline constexpr const char* kEvBinDataCryptoKey = "6RDN35AHU";

// The largest value of a multi-volume store, and of a single-volume one.
inline constexpr uint32_t kMultiVolumeLimit = 0x2BC00000u;  // 700 MiB
inline constexpr uint32_t kSingleVolumeLimit = 0x7FFFFFD8u;

class tBinDataStorage : public TSBaseClass {
  KALO_CLASS(tBinDataStorage, TSBaseClass)
 public:
  tBinDataStorage();
  // Close; a failure is logged.
  ~tBinDataStorage() override;
  tBinDataStorage(const tBinDataStorage&) = delete;
  tBinDataStorage& operator=(const tBinDataStorage&) = delete;

  // Closes an open store, then opens the lock file `name`. A missing file is
  // created empty with `create`, else EBinDataError with the core's
  // file-not-found text. Reads the size table once under the lock.
  void Reset(const std::string& name, bool create, bool multiVolume);
  // Leaves cached mode, forces the final release of a held lock (sizes
  // written, ranges released) and closes every file. Release failures are
  // raised after everything is closed.
  void Close();
  // EBinDataError when no lock file is open, or (forWriting) the store is
  // read-only.
  void CheckValid(bool forWriting);

  bool fVirtualize() const { return virtualCount_ > 0; }
  bool fIsReadOnly() const { return fVirtualize() && lockCount_ == 0; }
  void SetVirtual(bool withoutLock);
  void ClearVirtual(bool withoutUnlock);

  void Lock();
  // Every caller passes true; false also releases the touched volume heads
  // and reads the sizes again at once. An unmatched Unlock raises.
  void Unlock(bool b);
  int32_t LockCount() const { return lockCount_; }

  // Both need the lock (else EBinDataError).
  void ReadVolumeSizesCache();
  void WriteVolumeSizesCache();

  void CheckVolumeNumber(int32_t n, bool forOpening);
  // The used size of volume n (0 or 14 for an empty one); locks for the call
  // when the store is not locked. Checks agreement with the lock file at the
  // first touch of a lock period (EBinDataError on a difference, also for a
  // size that the volume file cannot hold).
  uint32_t GetVolumeSize(int32_t n);
  // Records a new used size; it reaches the files at the final Unlock.
  void SetVolumeSize(int32_t n, uint32_t size);
  // The stream of volume n at `position` (kAnyPosition: where it stands, for
  // positioned reads), opened (or, with `create`, created with an empty
  // head) on first use; owned by the store.
  static constexpr int64_t kAnyPosition = -1;
  TStream* GetVolumeStream(int32_t n, bool create, int64_t position);

  std::vector<int32_t> GetNonEmptyVolumeNumbers();
  std::vector<int32_t> GetNonEmptyVolumeNumbers1();
  void ResetNonExistsingVolumes();
  void DeleteUnusedVolumes();
  void CloseAllStreams();
  // Close, then deletes the volumes and the lock file, ignoring failures.
  void Remove();
  // Copies (or moves) the whole store to the lock-file name `dest`.
  void Copy(const std::string& dest, bool move);

  const std::string& LockFileName() const { return lockName_; }
  bool MultiVolume() const { return multiVolume_; }

  // Resources (bindata_resources.cpp).

  // The owner's answer to kEvBinDataCryptoKey; "" when none answers.
  std::string GetCryptoKey();
  // The volume that takes a value of `size` bytes (before compression).
  int32_t GetSuitableVolumeNumber(uint32_t size);
  // The first half of a put; the caller holds the lock around the whole put.
  // Leaves `stream` (the volume's) just past a zeroed placeholder head.
  void BeforePut(uint32_t size, tBinDataResourceInfo& info, TStream*& stream);
  // The second half: the final head (with `head`'s signature and flags) and
  // the new used size.
  void AfterPut(TStream* stream, tBinDataHeader& head, tBinDataResourceInfo& info);
  // Sends `count` bytes of `source` through compression (flags bit 0) and the
  // cipher (bit 1) into `dest`; returns the resource CRC of what was stored.
  int32_t WriteData(TStream* source, int64_t count, uint8_t flags, TStream* dest);
  // Puts `count` bytes from `source`'s position. 0 stores nothing.
  void PutData(TStream* source, int64_t count, tBinDataResourceInfo& info, uint8_t flags);
  // Puts head.Length stored bytes that are already transformed as head.Flags
  // say; with `checkCrc` their CRC must equal head.CRC (else nothing counts).
  void PutResource(TStream* source, tBinDataHeader& head, tBinDataResourceInfo& info,
                   bool checkCrc);
  // A stream over the value of the resource at `start` of `volume` (an empty
  // stream for 0, 0). The caller frees it; it stays valid while the store
  // keeps the volume open and nobody else moves the volume stream.
  TStream* GetReadStream(int32_t volume, uint32_t start);
  // The same over a (volume) stream standing at a resource head; the stream
  // must outlive the result.
  TStream* GetReadStream(TStream* volumeStream);
  // The resource CRC of the stored data at `start`, read from the volume.
  int32_t CrcOfResource(int32_t volume, uint32_t start);
  // GetReadStream(volume, start) whose stored bytes are first checked
  // against `crc` when it is given: nil when they differ. A value stored in
  // up to 64 KiB is read whole into memory (one read gives the CRC and the
  // value), and its stream then no longer needs the volume.
  TStream* GetCheckedReadStream(int32_t volume, uint32_t start, const int32_t* crc);

 private:
  struct tUnlockErrors;

  // The value over its stored bytes `stored` (owned by the result),
  // deciphered and decompressed as `head` says.
  TStream* ValueStream(TStream* stored, const tBinDataHeader& head);

  // Locks bytes 0..13 of volume n (its state goes from 0).
  void LockVolumeHead(int32_t n);
  // Unlocks the touched volume heads; with `sync` each volume is made
  // durable first (a cached one always gives its pages back).
  void ReleaseVolumeHeads(tUnlockErrors& errors, bool sync);
  void FinalRelease(tUnlockErrors& errors);
  // The store's files that match NAME.* without regard to case.
  std::vector<std::string> ListStoreFiles();
  void CloseVolume(int32_t n);

  bool multiVolume_ = false;
  bool cacheValid_ = false;
  bool sizesChanged_ = false;
  std::array<TStream*, kBinDataVolumeCount> volumes_{};  // owned
  TStream* lockStream_ = nullptr;                        // owned
  std::string lockName_;
  int32_t virtualCount_ = 0;
  int32_t lockCount_ = 0;
  std::array<int32_t, kBinDataVolumeCount> sizes_{};
  std::array<uint8_t, kBinDataVolumeCount> states_{};
};

// Holds the store's lock for a scope: Lock at construction, Unlock(true) at
// Release or, on the way out of a failure, in the destructor (a failure of
// that unlock is logged, so the first error reaches the caller).
class tBinDataStorageLock {
 public:
  explicit tBinDataStorageLock(tBinDataStorage& store) : store_(store) { store_.Lock(); }
  ~tBinDataStorageLock();
  tBinDataStorageLock(const tBinDataStorageLock&) = delete;
  tBinDataStorageLock& operator=(const tBinDataStorageLock&) = delete;
  void Release();

 private:
  tBinDataStorage& store_;
  bool held_ = true;
};

// Copies `count` bytes from `source`'s position to `dest` in 32 KiB pieces
// and returns `crc` updated over them, as a resource CRC. A source holding
// fewer bytes raises EError (logged).
uint32_t CopyCountingCRC(TStream* dest, TStream* source, int64_t count, uint32_t crc);
