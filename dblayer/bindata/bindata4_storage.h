// `tBinData4Storage`: the reader of the older multi-volume binary-data
// store (layout in old_bindata_format.h): its headless lock file with the
// used sizes, its version-2 volumes and their 3-byte resource heads.
//
// Everything a file claims (sizes, starts, lengths) is checked against the
// file before it is used: damage gives EBinData4Error, never a read outside
// the file or an allocation of a claimed length.
//
// Lock: bytes 0..1027 of the lock file for a lock period (nested by a
// count). Cached mode (SetVirtual, read-only or locked) puts each volume
// stream behind one page of 32768 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "dblayer/bindata/old_bindata_format.h"

class TStream;

class tBinData4Storage : public TSBaseClass {
  KALO_CLASS(tBinData4Storage, TSBaseClass)
 public:
  tBinData4Storage();
  // Close; a failure is logged.
  ~tBinData4Storage() override;
  tBinData4Storage(const tBinData4Storage&) = delete;
  tBinData4Storage& operator=(const tBinData4Storage&) = delete;

  // Closes an open store, then opens the lock file `name`, which must exist
  // (the core's file-not-found text otherwise), and reads and tests the
  // sizes under the lock.
  void Reset(const std::string& name, bool multiVolume);
  // Leaves cached mode, releases a held lock and closes every file.
  void Close();
  void CloseAllStreams();
  // EBinData4Error when no lock file is open, or (forWriting) the store is
  // read-only.
  void CheckValid(bool forWriting);

  // Enters cached mode; locks unless `readOnly`.
  void SetVirtual(bool readOnly);
  // Leaves cached mode; unlocks unless it was entered read-only.
  void ClearVirtual();
  bool Cached() const { return cached_; }
  bool ReadOnly() const { return readOnly_; }

  void Lock();
  // An unmatched Unlock raises, and so does the last one while the store is
  // cached for writing.
  void Unlock();
  int32_t LockCount() const { return lockCount_; }

  // Reads the 256 used sizes from the lock file (size and CRC tested).
  void ReadVolumeSizes();
  void CheckVolumeNumber(int32_t n, bool forOpening);
  // The lock file's used size of volume n; read once per lock period, or
  // under a lock of its own when the store is not locked.
  int32_t GetVolumeSize(int32_t n);
  // Volumes with a used size other than 0 whose files exist.
  std::vector<int32_t> GetNonEmptyVolumeNumbers();

  // The stream of volume n at `position`, opened on first use (or, with
  // `create`, made with just the head); owned by the store.
  TStream* GetStream(int32_t n, int64_t position, bool create);
  // The volume's stream standing at the data of the resource at `start`,
  // its flag byte in `flag`; nullptr for volume 0 with start 0.
  TStream* GetExistentStream(int32_t n, uint32_t start, uint8_t& flag);
  // A stream over the value of the resource (`length` with its head): an
  // empty stream for start and length 0. The caller frees it; it reads
  // the store's volume stream, which must stay open.
  TStream* GetReadStream(int32_t n, uint32_t start, uint32_t length);

  const std::string& LockFileName() const { return lockName_; }

 private:
  void CloseVolume(int32_t n);
  // Lock, ReadVolumeSizes, Unlock.
  void ReadSizesUnderLock();

  bool multiVolume_ = false;
  bool cached_ = false;
  bool readOnly_ = false;
  bool sizesValid_ = false;
  std::array<TStream*, 256> volumes_{};  // owned
  TStream* lockStream_ = nullptr;        // owned
  std::string lockName_;
  int32_t lockCount_ = 0;
  std::array<int32_t, 256> sizes_{};
};
