// Memory streams.
#include "platform/classes/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/format.h"

void TCustomMemoryStream::SetPointer(char* Ptr, int64_t Size) {
  memory_ = Ptr;
  size_ = Size;
}

int32_t TCustomMemoryStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0 || position_ >= size_) return 0;
  // The smaller of Count and what is left, so a read across the end is cut short: size 10,
  // position 8 and Count 5 give 2. The result never exceeds Count and fits 32 bits.
  int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, size_ - position_));
  std::memcpy(Buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t target;
  if (!SeekTarget(Offset, Origin, position_, size_, &target)) {
    throw EStreamError(Format("Неверное значение SeekOrigin: %d.", static_cast<int>(Origin)));
  }
  if (target < 0)
    throw EStreamError(Format("Неверная позиция в потоке: %lld.", static_cast<long long>(target)));
  position_ = target;
  return position_;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Недопустимый размер потока.");
  block_.resize(static_cast<size_t>(NewSize));
  if (NewSize == 0) block_.shrink_to_fit();
  // Resizing may move the block, so the base class gets the new address each time. A pointer taken
  // from Memory() before a size change must not be used after it.
  SetPointer(block_.data(), NewSize);
  position_ = std::min(position_, NewSize);
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  // With size 4, position 10 and Count 3, end is 13: the block grows to 13, bytes 4 to 9 become
  // zero and the data lands at 10.
  int64_t end = position_ + Count;
  if (end > GetSize()) {
    int64_t pos = position_;
    SetSize(end);
    position_ = pos;
  }
  std::memcpy(Memory() + position_, Buffer, static_cast<size_t>(Count));
  position_ = end;
  return Count;
}

void TMemoryStream::Clear() {
  SetSize(0);
  position_ = 0;
}
