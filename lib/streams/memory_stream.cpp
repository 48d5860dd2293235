// tCustomMemoryStream and tMemoryStream.
#include "lib/streams/memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "lib/streams/file_stream.h"
#include "platform/rtl/format.h"

namespace {
// Serves stream reads, writes and seeks from one contiguous block described by memory_, size_ and
// position_. The base class works within a block handed to it and never resizes it. The derived
// class overrides Write and SetSize so that growth passes through SetCapacity, which lets Realloc
// pick the real capacity and then stores pointer and capacity together. Bytes between size_ and
// capacity_ have no defined content, so they are zeroed when the size moves over them without
// data.
constexpr int32_t kMemoryDelta = 8192;
}

void tCustomMemoryStream::SetPointer(void* ptr, int32_t size) {
  memory_ = ptr;
  size_ = size;
}

int32_t tCustomMemoryStream::Read(void* buffer, int32_t count) {
  if (position_ < 0 || count <= 0) return 0;
  // Negative when the position lies beyond the size, which the next check turns into a read of 0
  // bytes.
  const int32_t n = std::min(count, size_ - position_);
  if (n <= 0) return 0;
  std::memcpy(buffer, static_cast<char*>(memory_) + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int32_t tCustomMemoryStream::Write(const void* buffer, int32_t count) {
  // Compares with the room left instead of adding count to the position, as that sum could
  // overflow 32 bits.
  if (position_ < 0 || count <= 0 || count > size_ - position_) return 0;
  std::memcpy(static_cast<char*>(memory_) + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int32_t tCustomMemoryStream::Seek(int32_t offset, int16_t origin) {
  switch (origin) {
    case soFromBeginning:
      position_ = offset;
      break;
    case soFromCurrent:
      position_ += offset;
      break;
    case soFromEnd:
      position_ = size_ + offset;
      break;
  }
  return position_;
}

bool tCustomMemoryStream::GetAddrParam(int32_t offset, void*& addr, int32_t& count) {
  const int32_t rest = offset < 0 ? 0 : std::max(size_ - offset, 0);
  // With size 100 and offset 40, a count of 0 or 80 becomes 60 and a count of 10 stays 10.
  count = count == 0 ? rest : std::clamp(count, 0, rest);
  addr = count != 0 ? static_cast<char*>(memory_) + offset : nullptr;
  return true;
}

void tCustomMemoryStream::SaveToStream(tStream& stream) {
  if (size_ != 0) stream.WriteBuffer(memory_, size_);
}

void tCustomMemoryStream::SaveToFile(const std::string& fileName) {
  Owned<tFileStream> file = MakeOwned<tFileStream>(fileName, kStreamCreate);
  SaveToStream(*file);
  file->Close();
}

// While this destructor runs, the virtual Realloc resolves to this class's version, not to an
// override in a derived class.
tMemoryStream::~tMemoryStream() { Clear(); }

void tMemoryStream::SetSize(int32_t size) {
  const int32_t oldPosition = position_;
  // Must come before the fill, because reallocation can move the block.
  SetCapacity(size);
  if (size > size_) {
    std::memset(static_cast<char*>(memory_) + size_, 0, static_cast<size_t>(size - size_));
  }
  size_ = size;
  if (oldPosition > size) Seek(0, soFromEnd);
}

int32_t tMemoryStream::Write(const void* buffer, int32_t count) {
  if (position_ < 0 || count < 0) return 0;
  // Summed in 64 bits so that an end past INT32_MAX is refused instead of wrapping to a negative
  // number.
  const int64_t end = static_cast<int64_t>(position_) + count;
  if (end <= 0 || end > INT32_MAX) return 0;
  if (end > size_) {
    if (end > capacity_) SetCapacity(static_cast<int32_t>(end));
    // A gap left by a seek past the end reads as zeros, never as old heap bytes.
    if (position_ > size_) {
      std::memset(static_cast<char*>(memory_) + size_, 0, static_cast<size_t>(position_ - size_));
    }
    size_ = static_cast<int32_t>(end);
  }
  std::memcpy(static_cast<char*>(memory_) + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<int32_t>(end);
  return count;
}

void tMemoryStream::Truncate() { SetSize(position_); }

void tMemoryStream::IOError(const Exception& error) {
  std::unique_ptr<Exception> decorated = error.Clone();
  decorated->SetMessage(Format(_SMemoryStreamError, error.Message().c_str(), memory_, size_));
  tCustomMemoryStream::IOError(*decorated);
}

void tMemoryStream::Clear() {
  SetCapacity(0);
  size_ = 0;
  position_ = 0;
}

void tMemoryStream::LoadFromStream(tStream& stream) {
  stream.SetPosition(0);
  const int32_t count = stream.GetSize();
  // Sizing comes first because it can replace memory_. The bytes then land at the start of the
  // block, and this stream's own position is not rewound.
  SetSize(count);
  if (count != 0) stream.ReadBuffer(memory_, count);
}

void tMemoryStream::LoadFromFile(const std::string& fileName) {
  Owned<tFileStream> file = MakeOwned<tFileStream>(fileName, kStreamRead | kStreamShareDenyWrite);
  LoadFromStream(*file);
}

void* tMemoryStream::Realloc(int32_t& newCapacity) {
  if (newCapacity > 0) {
    // Rounds 1 up to 8192 and 8193 up to 16384. Near the top of the range the result is capped at
    // INT32_MAX, which is not a multiple of the step.
    const int64_t rounded =
        (static_cast<int64_t>(newCapacity) + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta;
    newCapacity = static_cast<int32_t>(std::min<int64_t>(rounded, INT32_MAX));
  }
  if (newCapacity == capacity_) return memory_;
  if (newCapacity == 0) {
    std::free(memory_);
    return nullptr;
  }
  void* grown = std::realloc(memory_, static_cast<size_t>(newCapacity));
  // A failed realloc leaves the old block allocated, and IOError does not return, so SetCapacity
  // stores nothing and the stream keeps its former content.
  if (grown == nullptr) IOError(EStreamError(_SWriteError));
  return grown;
}

void tMemoryStream::SetCapacity(int32_t newCapacity) {
  // Realloc changes newCapacity through the reference, so the capacity stored next is the rounded
  // one.
  memory_ = Realloc(newCapacity);
  capacity_ = newCapacity;
}
