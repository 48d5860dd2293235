// The stream adapters (stream_adapters.h).
#include "lib/objects/stream_adapters.h"

#include <algorithm>
#include <limits>

#include "platform/rtl/format.h"
#include "platform/rtl/object.h"

namespace objlib {
namespace {

// Forwards calls between the two stream interfaces without buffering and without a position of its
// own: the wrapped stream's position is the only one, so moving that stream directly also moves
// its adapter. The library side takes 16-bit counts and signed 32-bit positions and raises on a
// short transfer, while the platform side takes 32-bit counts and 64-bit positions and returns the
// number of bytes moved. The code below converts between these conventions by range checks, by
// splitting large blocks and by turning short counts into errors.
constexpr int64_t kMaxPos = std::numeric_limits<int32_t>::max();
constexpr int32_t kMaxPiece = 65535;

}  // namespace

tObjectsByClassesStream::tObjectsByClassesStream(TStream* stream, bool owns)
    : stream_(stream), owns_(owns) {
  if (stream_ == nullptr) throw ELog(EError("Не задан поток для адаптера"), 1);
}

tObjectsByClassesStream::~tObjectsByClassesStream() {
  if (owns_) FreeObject(stream_);
}

int32_t tObjectsByClassesStream::GetSize() {
  const int64_t size = stream_->Size();
  // RaiseException does not return, so the narrowing cast below is reached only with a value that
  // fits.
  if (size > kMaxPos) RaiseException(kStSizeError, 0);
  return static_cast<int32_t>(size);
}

int32_t tObjectsByClassesStream::GetPos() {
  const int64_t pos = stream_->Position();
  if (pos > kMaxPos) RaiseException(kStSizeError, 0);
  return static_cast<int32_t>(pos);
}

void tObjectsByClassesStream::Read(void* buffer, uint16_t count) {
  if (stream_->Read(buffer, count) != count) RaiseException(kStReadError, 0);
}

void tObjectsByClassesStream::Write(const void* buffer, uint16_t count) {
  if (stream_->Write(buffer, count) != count) RaiseException(kStWriteError, 0);
}

void tObjectsByClassesStream::Seek(int32_t position) { stream_->Seek(position, soBeginning); }

// Works on the 64-bit position directly, so it does not raise beyond 2 GB as GetPos would.
void tObjectsByClassesStream::Truncate() { stream_->SetSize(stream_->Position()); }

tClassesByObjectsStream::tClassesByObjectsStream(tStream* stream, bool owns)
    : stream_(stream), owns_(owns) {
  // A wider element would make the library stream move more bytes than the
  // platform caller's buffer holds.
  if (stream_ == nullptr || stream_->ElementSize() != 1) {
    // A constructor that throws gets no destructor call, so an owned stream is freed here. The
    // caller must not free it again after the exception.
    if (owns_) FreeObject(stream_);
    throw EClassesByObjectsStream("Адаптер требует байтовый поток");
  }
}

tClassesByObjectsStream::~tClassesByObjectsStream() {
  if (owns_) FreeObject(stream_);
}

int64_t tClassesByObjectsStream::GetSize() { return stream_->GetSize(); }

int32_t tClassesByObjectsStream::Read(void* Buffer, int32_t Count) {
  // The library stream raises at its end; the platform's callers expect a
  // short count there instead.
  const int32_t left = std::max(0, stream_->GetSize() - stream_->GetPos());
  // The lower bound 0 turns a negative Count into an empty read. `left` is held at 0 or above
  // because a library stream may stand beyond its end, and std::clamp needs ordered bounds.
  const int32_t total = std::clamp(Count, 0, left);
  auto* p = static_cast<char*>(Buffer);
  for (int32_t done = 0; done < total;) {
    // The library's count is 16 bits wide, so a larger value would lose its upper bits in the
    // cast. 150000 bytes go as 65535, 65535 and 18930.
    const int32_t n = std::min(total - done, kMaxPiece);
    stream_->Read(p + done, static_cast<uint16_t>(n));
    done += n;
  }
  return total;
}

int32_t tClassesByObjectsStream::Write(const void* Buffer, int32_t Count) {
  const auto* p = static_cast<const char*>(Buffer);
  for (int32_t done = 0; done < Count;) {
    const int32_t n = std::min(Count - done, kMaxPiece);
    stream_->Write(p + done, static_cast<uint16_t>(n));
    done += n;
  }
  // Reached only when each piece was written, because the library stream raises on failure; pieces
  // written before such an error are not undone.
  return std::max(Count, 0);
}

int64_t tClassesByObjectsStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Checks the offset before the origin is applied, so a backward move such as -10 from the
  // current position or the end is refused as well.
  if (Offset < 0 || Offset > kMaxPos) {
    throw EClassesByObjectsStream_InvalidPosition(
        Format("Недопустимая позиция потока: %lld", static_cast<long long>(Offset)));
  }
  int64_t target;
  const int64_t position = Origin == soCurrent ? stream_->GetPos() : 0;
  const int64_t size = Origin == soEnd ? stream_->GetSize() : 0;
  if (!SeekTarget(Offset, Origin, position, size, &target)) {
    throw EClassesByObjectsStream(
        Format("Недопустимое начало отсчёта позиции: %d", static_cast<int>(Origin)));
  }
  // An accepted offset can still lead too far: position 2000000000 plus offset 1000000000 gives
  // 3000000000, which the cast below could not hold.
  if (target > kMaxPos) {
    throw EClassesByObjectsStream_InvalidPosition(
        Format("Недопустимая позиция потока: %lld", static_cast<long long>(target)));
  }
  stream_->Seek(static_cast<int32_t>(target));
  return stream_->GetPos();
}

// Does not move the platform stream, so call Seek(0) before the first Read unless that stream
// already stands at `start`.
tObjectsByClassesPartStream::tObjectsByClassesPartStream(TStream* stream, int64_t start,
                                                         int32_t size)
    : stream_(stream), start_(start), windowSize_(size) {
  if (stream_ == nullptr) throw ELog(EError("Не задан поток для адаптера"), 1);
}

int32_t tObjectsByClassesPartStream::GetPos() {
  return static_cast<int32_t>(stream_->Position() - start_);
}

void tObjectsByClassesPartStream::Read(void* buffer, uint16_t count) {
  const int64_t pos = stream_->Position() - start_;
  // The window is tested first, so a request that crosses its edge consumes nothing: with size 100
  // and position 90, a count of 20 raises before the platform stream is touched.
  if (pos < 0 || pos + count > windowSize_ || stream_->Read(buffer, count) != count) {
    RaiseException(kStReadError, 0);
  }
}

void tObjectsByClassesPartStream::Seek(int32_t position) {
  stream_->Seek(start_ + position, soBeginning);
}

void tObjectsByClassesPartStream::Truncate() { RaiseException(kStError, 0); }

void tObjectsByClassesPartStream::Write(const void*, uint16_t) { RaiseException(kStWriteError, 0); }

}  // namespace objlib
