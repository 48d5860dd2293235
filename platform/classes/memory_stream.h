// Streams over memory: `TCustomMemoryStream` reads a block that it is given;
// `TMemoryStream` owns a growable block and writes into it.
//
// Positions may stand beyond the end: a read there returns 0 bytes, and a
// write there first fills the gap with zero bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classes/stream.h"

class TCustomMemoryStream : public TStream {
  KALO_CLASS(TCustomMemoryStream, TStream)
 public:
  // The first byte of the block (nullptr while it has none).
  char* Memory() const { return memory_; }

  int64_t GetSize() override { return size_; }
  int32_t Read(void* Buffer, int32_t Count) override;
  // Raises EStreamError for an origin other than the three known ones. A
  // negative result position is refused with EStreamError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

 protected:
  // Shows `Ptr` of `Size` bytes; the block stays whoever's it was.
  void SetPointer(char* Ptr, int64_t Size);

  int64_t position_ = 0;

 private:
  char* memory_ = nullptr;
  int64_t size_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
  KALO_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  TMemoryStream() = default;

  // Grows or shrinks the block; new bytes are zero. The position is kept
  // unless it lies beyond the new end.
  void SetSize(int64_t NewSize) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Empties the stream and releases the block.
  void Clear();

 private:
  std::vector<char> block_;
};
