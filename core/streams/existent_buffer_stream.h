// `TExistentBufferStream`: a stream over a memory block that already exists
// and stays the caller's. It reads the block and writes into it, but never
// beyond its end: the block cannot grow.
#pragma once

#include <cstdint>

#include "platform/classes/memory_stream.h"

class TExistentBufferStream : public TCustomMemoryStream {
  KALO_CLASS(TExistentBufferStream, TCustomMemoryStream)
 public:
  // Buffer of Size bytes must outlive the stream.
  TExistentBufferStream(void* Buffer, int64_t Size) {
    SetPointer(static_cast<char*>(Buffer), Size);
  }

  // Writes what fits before the block's end and returns that count.
  int32_t Write(const void* Buffer, int32_t Count) override;
};
