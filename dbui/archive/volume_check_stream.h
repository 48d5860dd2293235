// `tVolumeCheckStream`: a volume file while it is written, with its check sum
// taken over the bytes as they are handed to the file, not as they are read
// back from it. Reading the file back after its sync and comparing it with
// this sum then shows whether what reached the disk is what was written.
//
// The sum covers the file from the end of its head (offset 40) to its end, in
// file order (the DataCheck of archive_format.h). The writer goes forward
// through the data and comes back only to patch the head, whose 40 bytes are
// kept aside as written, so the head is compared whole too. A volume opened
// again to append to it keeps its earlier data: bytes of the file that the
// writer passes over (or leaves after its last write) enter the sum as the
// file holds them; the caller checks them against the volume's stored sum
// first.
#pragma once

#include <cstdint>
#include <string>

#include "core/streams/stream_wrapper.h"

class tVolumeCheckStream : public TStreamWrapper {
  KALO_CLASS(tVolumeCheckStream, TStreamWrapper)
 public:
  // Wraps Volume (owned) at its position. Existing: the file holds a volume
  // written earlier, whose head and data stay unless written again.
  tVolumeCheckStream(TStream* Volume, bool Existing);

  // A write that would leave a gap in a new file, or change data already
  // summed, raises EStreamError: the sum could no longer follow it.
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // The DataCheck of the whole volume as written (an existing volume's bytes
  // after the last write read from the file); the head as written, with that
  // sum in it.
  uint32_t DataCheck();
  const std::string& Head() const { return head_; }

 private:
  // Takes the file's bytes from the summed end up to `to` into the sum.
  void SumFileUpTo(int64_t to);
  void Sum(const char* bytes, int64_t count);

  std::string head_;
  uint32_t crc_ = 0xFFFFFFFFu;
  int64_t end_;  // the first byte not yet summed
  int64_t position_;
  bool existing_;
};
