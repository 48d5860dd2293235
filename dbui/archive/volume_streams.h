// The archive stream over its volume files: `tSplittingStream` cuts what is
// written into volumes of L bytes, `tConcatenatingStream` joins them while
// reading. Both ask their owner for every volume file through bus events
// sent on the stream itself, so file names and volume heads stay with the
// owner. L = 0 means one volume, used straight.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/streams/stream_wrapper.h"

// Create a volume for writing: the handler creates the file, writes its head,
// puts the stream (positioned after the head) in Stream.
inline constexpr std::string_view kEvSplittingStreamCreate = "IHHZKF7TK";
// Open an existing volume for writing: the handler puts the stream in Stream
// and the volume's VolumeOffset and ContentOffset in the record.
inline constexpr std::string_view kEvSplittingStreamOpenWrite = "CTBOTJ3H4";
// Open a volume for reading: the handler checks its head, puts the stream in
// Stream and its VolumeOffset in the record.
inline constexpr std::string_view kEvConcatenatingStreamCreate = "3B2XO5H08";
// A volume is being closed (Stream: the volume); the default frees it.
inline constexpr std::string_view kEvSplitConcatenateClose = "CFSRTW5GO";

struct tEvent_SplittingStream_CreateStream {
  TStream* Stream = nullptr;
  int64_t VolumeNumber = 0;
  int64_t VolumeOffset = 0;
  int64_t ContentOffset = 0;
};

class tBaseSplitConcatenateStream : public TStreamWrapper {
  KALO_CLASS(tBaseSplitConcatenateStream, TStreamWrapper)
 public:
  int64_t VolumeSize() const { return volumeSize_; }
  // Archive-stream position of the current volume's first byte.
  int64_t VolumeOffset() const { return volumeOffset_; }
  bool HasVolume() { return BaseStream() != nullptr; }

  // Opens volume Number (0: the next one) through the stream's event.
  virtual void CreateStream(int64_t Number) = 0;
  // Closes the current volume through kEvSplitConcatenateClose; nothing
  // when there is none.
  void CloseStream();
  void ChangeStream() {
    CloseStream();
    CreateStream(0);
  }

 protected:
  explicit tBaseSplitConcatenateStream(int64_t volumeSize) : volumeSize_(volumeSize) {}
  // Sends `id` with `rec`; on an exception frees what the handler left in
  // rec.Stream. Makes the returned stream the current volume.
  void OpenVolume(std::string_view id, tEvent_SplittingStream_CreateStream& rec);
  // Seeks the volume file and takes the archive position from it.
  int64_t SeekVolume(int64_t Offset, TSeekOrigin Origin);

  int64_t volumeSize_;
  int64_t position_ = 0;
  int64_t volumeOffset_ = 0;
  int64_t nextNumber_ = 1;
};

class tSplittingStream : public tBaseSplitConcatenateStream {
  KALO_CLASS(tSplittingStream, tBaseSplitConcatenateStream)
 public:
  explicit tSplittingStream(int64_t VolumeSize);

  void CreateStream(int64_t Number) override;
  // Reopens the existing volume Number for writing.
  void OpenWriteStream(int64_t Number);
  // A write that fills a volume exactly opens the next one at once.
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Only inside the current volume, never forward relative, never from the end.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  uint8_t GetFeatures() override { return FeatureBit(sfWrite) | FeatureBit(sfSeek); }
};

class tConcatenatingStream : public tBaseSplitConcatenateStream {
  KALO_CLASS(tConcatenatingStream, tBaseSplitConcatenateStream)
 public:
  tConcatenatingStream(int64_t VolumeSize, int64_t Size);

  // Volume `Number` starts at `Offset` of the archive stream and those after
  // it follow at L bytes each (the volume before may end short); volume n
  // before it starts at (n - 1) x L.
  void SetContentVolume(int64_t Number, int64_t Offset) {
    contentNumber_ = Number;
    contentOffset_ = Offset;
  }

  void CreateStream(int64_t Number) override;
  // Reads on across volumes; stops at the end of the last one.
  int32_t Read(void* Buffer, int32_t Count) override;
  // From the beginning anywhere (opening the volume that holds the target);
  // relative within one volume size; never from the end.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return size_; }
  uint8_t GetFeatures() override { return FeatureBit(sfRead) | FeatureBit(sfSeek); }

 private:
  // The volume that holds archive position `Offset`.
  int64_t VolumeAt(int64_t Offset) const;

  int64_t size_;
  int64_t contentNumber_ = 0;
  int64_t contentOffset_ = 0;
};
