// Routines over wrapper stacks, text lines and byte search.
#include "core/streams/stream_routines.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/sys/files.h"
#include "platform/classes/handle_stream.h"

namespace {

// The longest piece ReadLine reads at once.
constexpr int64_t kLineChunk = 255;
constexpr int32_t kSearchBuffer = 4096;

THandleStream* HandleStreamOf(TStream* stream) { return As<THandleStream>(stream); }

// Walks to the handle stream under `stream`, translating `offset` on the way.
THandleStream* LockTarget(TStream* stream, int64_t& offset) {
  TStreamLockOffsetMessage message;
  message.Offset = offset;
  TStream* found = FindInWrapperChain(stream, [&message](TStream* s) {
    if (HandleStreamOf(s) != nullptr) return true;
    s->Dispatch(&message);
    return false;
  });
  offset = message.Offset;
  return HandleStreamOf(found);
}

}  // namespace

TStream* FindInWrapperChain(TStream* Stream, const std::function<bool(TStream*)>& Predicate) {
  for (TStream* s = Stream; s != nullptr;) {
    if (Predicate(s)) return s;
    auto* wrapper = As<TStreamWrapper>(s);
    s = wrapper != nullptr ? wrapper->BaseStream() : nullptr;
  }
  return nullptr;
}

void Flush(TStream* Stream) {
  TStream* found = FindInWrapperChain(Stream, [](TStream* s) {
    TStreamFlushMessage message;
    s->Dispatch(&message);
    return HandleStreamOf(s) != nullptr;
  });
  if (THandleStream* handle = HandleStreamOf(found)) {
    if (int err = FileFlush(handle->Handle())) RaiseLastOSError(err);
  }
}

// The whole 64-bit range is locked: cutting it to 32 bits would lock the
// wrong bytes of files beyond 4 GB.
void Lock(TStream* Stream, int64_t Offset, int64_t Size) {
  if (THandleStream* handle = LockTarget(Stream, Offset)) {
    if (int err = wFileLock(handle->Handle(), Offset, Size)) RaiseLastOSError(err);
  }
}

void Unlock(TStream* Stream, int64_t Offset, int64_t Size) {
  if (THandleStream* handle = LockTarget(Stream, Offset)) {
    if (int err = FileUnLock(handle->Handle(), Offset, Size)) RaiseLastOSError(err);
  }
}

std::string ReadToEnd(TStream* Stream) {
  std::string bytes(static_cast<size_t>(Stream->Size() - Stream->Position()), '\0');
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

std::string ReadLine(TStream* Stream) {
  std::string result;
  char chunk[kLineChunk];
  for (;;) {
    const int64_t start = Stream->Position();
    const int64_t left = Stream->Size() - start;
    if (left <= 0) break;
    const auto n = static_cast<int32_t>(std::min(left, kLineChunk));
    Stream->ReadBuffer(chunk, n);
    if (!result.empty() && result.back() == '\r' && chunk[0] == '\n') {
      result.pop_back();
      Stream->SetPosition(start + 1);
      break;
    }
    const char* end = chunk + n;
    const char* cr = chunk;
    while ((cr = std::find(cr, end, '\r')) != end && (cr + 1 == end || cr[1] != '\n')) ++cr;
    if (cr != end) {
      result.append(chunk, static_cast<size_t>(cr - chunk));
      Stream->SetPosition(start + (cr - chunk) + 2);
      break;
    }
    result.append(chunk, static_cast<size_t>(n));
  }
  return result;
}

void WriteLine(TStream* Stream, const std::string& S) {
  Print(Stream, S);
  Stream->WriteBuffer("\r\n", 2);
}

void Print(TStream* Stream, const std::string& S) {
  if (!S.empty()) Stream->WriteBuffer(S.data(), static_cast<int32_t>(S.size()));
}

int64_t FindString(TStream* Stream, const std::string& S, int64_t Bound) {
  std::vector<char> buffer(std::max<size_t>(kSearchBuffer, S.size() * 2));
  return FindString(Stream, S, Bound, buffer.data(), static_cast<int32_t>(buffer.size()));
}

int64_t FindString(TStream* Stream, const std::string& S, int64_t Bound, char* Buffer,
                   int32_t BufferSize) {
  const int64_t origin = Stream->Position();
  if (S.empty()) return origin;
  std::vector<char> own;
  const auto len = static_cast<int32_t>(S.size());
  if (Buffer == nullptr || BufferSize < len + 2) {
    own.resize(static_cast<size_t>(len) * 2 + 2);
    Buffer = own.data();
    BufferSize = static_cast<int32_t>(own.size());
  }
  const int64_t end = Bound < 0 ? Stream->Size() : std::min(Bound, Stream->Size());
  // Each window overlaps the previous one by len - 1 bytes, so a match that
  // straddles two reads is still seen.
  for (int64_t pos = origin; end - pos >= len;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(BufferSize, end - pos));
    Stream->SetPosition(pos);
    Stream->ReadBuffer(Buffer, n);
    const char* hit = std::search(Buffer, Buffer + n, S.begin(), S.end());
    if (hit != Buffer + n) {
      const int64_t found = pos + (hit - Buffer);
      Stream->SetPosition(found);
      return found;
    }
    if (pos + n >= end) break;
    pos += n - (len - 1);
  }
  Stream->SetPosition(origin);
  return -1;
}
