// Packing a table's binary-data store: values that were replaced or deleted
// leave dead resources in the volumes; packing rewrites each volume that
// holds dead space so that it keeps exactly the resources the records refer
// to, in record order, and corrects the records' starts.
//
// A volume is rewritten into a temporary file (".~%.2x") inside one
// application transaction that carries the records' new starts. The
// temporary volume gets its final used size and is made durable before the
// old volume is set aside under its backup name (".$%.2x") and the new one
// takes the volume's name; the transaction commits after the renames, then
// the lock file takes the new size and the backup goes. A process that dies
// on the way leaves either the old volume (under its name or its backup
// name) with the old starts, or the new volume with the new starts, and a
// backup beside the volume; `CompleteInterruptedPack` (run first by every
// pack) keeps whichever of the two the records agree with and brings the
// lock file in line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "dblayer/bindata/bindata_format.h"

class TStream;
class tBinDataDef;
class tIARecord;
class tTabSelect;

// What a failed copy reports.
struct tCopyResourceErrorParams {
  uint32_t NewStart = 0;
  int32_t RecordCRC = 0;
  int32_t HeadCRC = 0;
  int32_t CountedCRC = 0;
};

// How a volume rewrite moves one record's resource from the old volume into
// the new one.
class tBinDataCopier : public TSBaseClass {
  KALO_CLASS(tBinDataCopier, TSBaseClass)
 public:
  // True when the copier may change the stored data, so that a volume is
  // rewritten even without dead space.
  virtual bool GetMayChangeData() const = 0;
  virtual void Prepare(tBinDataDef* def, tIARecord* record);
  // Copies the resource of one record; true when the record is to be
  // written back.
  virtual bool CopyData(int32_t recNo, tIARecord* record, TStream* source, TStream* dest) = 0;

  // A start below 0 or beyond the stream's size raises EBinDataError.
  static void CheckDataStart(TStream* stream, int64_t start);
  // Copies the resource at the source's position to the end of `dest` and
  // sets the record's start and stored size; false (with the report filled)
  // when the record's CRC, the head's and the counted one disagree.
  bool TryCopyResource(tIARecord* record, TStream* source, TStream* dest,
                       tCopyResourceErrorParams* report = nullptr);
  // The same, raising EBinDataError with the CRC message on disagreement.
  void CopyResource(tIARecord* record, TStream* source, TStream* dest);
  // The value of the resource at the volume stream's position; the caller
  // frees it.
  TStream* GetResource(TStream* volume);
  // Appends the whole value as a new resource to `dest` (transformed as
  // `flags` say) and leaves `dest` at its end.
  void PutResource(TStream* value, TStream* dest, int32_t& crc, uint32_t& storedLength, uint8_t flags);

 protected:
  // Reads the head at the source's position and leaves the source past it;
  // here the head must stand where its start says (GetResourceHeader).
  virtual void ReadSourceHead(TStream* source, tBinDataHeader& head);

  tBinDataDef* def_ = nullptr;
};

// Copies each record's resource from its own start unchanged.
class tPackBinDataCopier : public tBinDataCopier {
  KALO_CLASS(tPackBinDataCopier, tBinDataCopier)
 public:
  bool GetMayChangeData() const override { return false; }
  bool CopyData(int32_t recNo, tIARecord* record, TStream* source, TStream* dest) override;
};

using tVolumeSizes = std::array<uint32_t, kBinDataVolumeCount>;

// The used sizes of the 256 volumes that the table's records call for:
// packed, 14 + the stored sizes of each volume's records; otherwise the end
// of each volume's last resource. Volumes no record names get 0.
tVolumeSizes GetDesiredVolumeSizes(tBinDataDef& def, bool packed);

// Rewrites volume `volume` of the store `lockName` keeping the resources of
// the records of `selection` (which must all be of that volume and have
// data), in the selection's order. Any failure rolls the records back and
// leaves the old volume in place.
void PackPart(tBinDataDef& def, int32_t volume, tTabSelect* selection, tBinDataCopier& copier,
              const std::string& lockName);
// Packs the table's store (own folder with `ownPath`); `copier` nil means a
// tPackBinDataCopier.
void PackBinData(tBinDataDef& def, bool ownPath, tBinDataCopier* copier = nullptr);
// Finishes a volume rewrite that a dead process left with a backup beside
// the volume (see above). EBinDataError when the records agree with neither
// file.
void CompleteInterruptedPack(tBinDataDef& def, bool ownPath);
