// The stream root's default size, buffer helpers and copying.
#include "platform/classes/stream.h"

#include <algorithm>
#include <vector>

namespace {

// The largest piece CopyFrom moves at once.
constexpr int32_t kCopyBufferSize = 61440;

}  // namespace

int64_t TStream::GetSize() {
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t /*NewSize*/) {}

int32_t TStream::ReadAt(int64_t Pos, void* Buffer, int32_t Count) {
  SetPosition(Pos);
  return Read(Buffer, Count);
}

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Ошибка чтения из потока.");
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Ошибка записи в поток.");
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const int64_t total = Count;
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(Count, kCopyBufferSize)));
  while (Count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, kCopyBufferSize));
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    Count -= n;
  }
  return total;
}

bool SeekTarget(int64_t Offset, TSeekOrigin Origin, int64_t Position, int64_t Size,
                int64_t* Target) {
  switch (Origin) {
    case soBeginning:
      *Target = Offset;
      return true;
    case soCurrent:
      *Target = Position + Offset;
      return true;
    case soEnd:
      *Target = Size + Offset;
      return true;
  }
  return false;
}
