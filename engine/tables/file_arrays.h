// A table's files read (or written) as arrays: the permanent part's packed
// records, the associator's record directory, the journal's record images
// and change entries. The maintenance operations rebuild a table through
// them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/tables/rec_packer.h"
#include "engine/varray/varray.h"

class tDBFile;
class tTab;

// A variable array whose items are packed records (rec_packer.h), read and
// written in one window of many records that is refilled in place. The item
// size is the unpacked record length; positions are bytes of packed data.
class tPVArray : public tAVArray {
  KALO_CLASS(tPVArray, tAVArray)
 public:
  // `count` records in `dataSize` bytes at `base` of `stream`, packed by
  // `packer` (owned from now on; its description set). As tAVArray for the
  // stream.
  tPVArray(tStream* stream, bool ownsStream, int32_t base, int32_t count, int32_t dataSize,
           Owned<tRecUnPacker> packer);

  // A window always holds the largest packed record.
  int32_t GetMinBufSize() override { return packer_->MaxRecSize(); }
  // Writes the window; the count stays the number of records.
  void DoFlushBuf() override;
  // As tAVArray's; a read scan unpacks the first record (Cur()).
  int32_t StartScanPos(int16_t mode, int32_t pos, int32_t endPos) override;
  // Write scan: packs `record` at the current position and advances.
  void* PutNext(const void* record) override;
  // Write scan: packs the record buffer (Cur(), filled by the caller).
  void* PutNext() override { return PutNext(record_.data()); }
  // Packed records have no fixed slots: raises EError.
  void* PutPacket(int32_t count) override;
  // Read scan: the next record, unpacked; nullptr at the end of the data
  // or at a record that the data cannot hold whole.
  void* GetNext() override;

  tRecUnPacker& Packer() { return *packer_; }

 private:
  // Unpacks the record at the position into the record buffer; 0 when the
  // window (refilled from the position once) cannot hold it.
  int32_t UnPackHere();

  Owned<tRecUnPacker> packer_;
  std::string record_;
};

// The records of the permanent part (.KDT) from its record area (enciphered
// by the stream for formats above 0).
Owned<tPVArray> BuildKdtAr(tTab& t);
// The associator's record directory: N + 1 offsets of 4 bytes from offset 28
// of the .KAS (no items when N is 0).
Owned<tVArray> BuildAssoAr(tTab& t);
// The journal's record images from offset 32 of `file` (default: the
// table's .KDR), as many as whole records fit.
Owned<tPVArray> BuildKdrAr(tTab& t, tDBFile* file = nullptr);
// The journal's change entries (6 bytes) from offset 32 of `file` (default:
// the table's .KDN).
Owned<tVArray> BuildKdnAr(tTab& t, tDBFile* file = nullptr);
