// The binary-data side of a table conversion (table_convertor.h): where the
// source table keeps its values, and how each record's value reaches the
// destination table's store.
//
// Modes, chosen at construction; 0 whenever the destination has no store:
//   1 the source owns clustered data (clust_bindata.h): the clusters of the
//     record's identifier, stored anew as one value;
//   2 the source has no store but a memo field (the first): its text without
//     trailing blanks, stored anew as one value;
//   3 the source has no store but a one-file store (".KBD",
//     old_bindata_format.h): the resource copied in its stored form;
//   4 the source's lock file is an older one: the resource of the older
//     volume copied in its stored form;
//   5 the source's lock file is a current one: the resource copied in its
//     stored form.
// Copies in stored form keep the compression; they are deciphered with the
// source's key and enciphered with the destination's, so that the stored
// bytes end enciphered exactly when the destination has a key. Values
// stored anew (modes 1 and 2) are not compressed.
//
// Everything a source record or file claims (starts, lengths, heads) is
// checked against the file before bytes are taken; damage fails that record
// with a store error, never reads outside the file.
//
// The destination's descriptor fields never keep what the record converter
// copied from the source: a record whose value is not carried (mode 0, no
// destination store, a failure) gets them cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/object.h"

class TStream;
class TTabSelect1;
class tBinData4Storage;
class tBinDataDef;
class tBinDataStorage;
struct tBinDataResourceInfo;
class tIARecord;
class tTable;

// Table-level codes of the binary-data side (the converter reports them).
inline constexpr int32_t kTcNoOneFile = 256;
inline constexpr int32_t kTcBadOneFile = 512;
inline constexpr int32_t kTcNoSourceLock = 1024;
inline constexpr int32_t kTcNoDestLock = 2048;
inline constexpr int32_t kTcBinData = 4096;

class tConvBinData {
 public:
  // Called with a code above and the record number (0 outside records).
  using Report = std::function<void(int32_t code, int32_t recNo)>;

  // Chooses the mode for carrying the values of `source` into `dest`; both
  // must outlive the calls that take them. Failures are told to `report`.
  tConvBinData(tTable* source, tTable* dest, Report report);
  // Close; a failure is logged.
  ~tConvBinData();
  tConvBinData(const tConvBinData&) = delete;
  tConvBinData& operator=(const tConvBinData&) = delete;

  uint8_t Mode() const { return mode_; }
  tBinDataDef* SourceDef() const { return sourceDef_; }
  tBinDataDef* DestDef() const { return destDef_; }

  // Opens the mode's source (a missing or wrong one reported as 256, 512 or
  // 1024, and then nothing is opened) and the destination store under its
  // lock in writable cached mode (2048 once when its lock file is missing).
  // Mode 1 sorts the cluster table by identifier and cluster number and a
  // source selection by identifier, so that each record's clusters follow
  // the previous record's.
  void Open(tTable* source);
  // Releases the destination store (its unused volumes deleted), closes the
  // sources and puts a source sorted by Open back in its order. Runs on
  // every way out; the first failure is raised after everything is closed.
  void Close();

  // Carries the value of the source record `src` (number `recNo`) into the
  // destination record `dst`. False when it could not be carried: the
  // source was not found, the destination store is missing (modes 1 and 2),
  // or the record's value failed (reported as 4096; errors the core does
  // not count as recoverable pass on). Mode 1 also needs a source that
  // Open could sort.
  bool Convert(int32_t recNo, tIARecord* src, tIARecord* dst);
  // Zeroes the destination's descriptor fields of `dst`.
  void ClearDest(tIARecord* dst) const;

 private:
  bool CarryValue(tIARecord* src, tIARecord* dst);
  // The value stored anew from `count` bytes of `value`.
  void PutValue(TStream* value, int64_t count, tIARecord* dst);
  // `window` holds the stored bytes of one resource (compressed as said,
  // enciphered with `sourceKey` when that is not empty).
  void PutStored(TStream* window, bool compressed, const std::string& sourceKey, tIARecord* src,
                 tIARecord* dst);
  void SetDest(const tBinDataResourceInfo& info, int64_t size, tIARecord* dst) const;
  // The stored bytes of the record's resource in the one-file store, the
  // older store or the current store: a window the caller frees.
  TStream* OneFileWindow(tIARecord* src, bool& compressed);
  TStream* OlderWindow(tIARecord* src, bool& compressed);
  TStream* CurrentWindow(tIARecord* src, bool& compressed, std::string& sourceKey);
  // The source's "Размер" (0 without the field).
  int64_t SourceSize(tIARecord* src) const;
  bool OpenSource(tTable* source);
  void OpenClusters(tTable* source);

  uint8_t mode_ = 0;
  Report report_;
  tBinDataDef* sourceDef_ = nullptr;
  tBinDataDef* destDef_ = nullptr;
  bool opened_ = false;
  bool sourceFound_ = false;
  bool destLockReported_ = false;
  // Mode 1.
  std::string clusterTableName_;
  std::string idFieldName_;
  int16_t idField_ = 0;
  tTable* clusters_ = nullptr;           // owned
  TTabSelect1* sortedSource_ = nullptr;  // sorted by Open, unsorted by Close
  // Mode 2.
  int16_t memoField_ = 0;
  // Mode 3.
  std::string oneFileName_;
  int16_t oneFileStart_ = 0;
  int16_t oneFileStored_ = 0;
  TStream* oneFile_ = nullptr;  // owned
  // Modes 3 to 5.
  int16_t sourceSize_ = 0;
  tBinData4Storage* olderStore_ = nullptr;  // owned
  tBinDataStorage* sourceStore_ = nullptr;  // owned
  tBinDataStorage* destStore_ = nullptr;    // owned
};
