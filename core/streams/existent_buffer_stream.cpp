// The stream over a caller's memory block.
#include "core/streams/existent_buffer_stream.h"

#include <algorithm>
#include <cstring>

int32_t TExistentBufferStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0 || position_ >= GetSize()) return 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(Count, GetSize() - position_));
  std::memcpy(Memory() + position_, Buffer, static_cast<size_t>(n));
  position_ += n;
  return n;
}
