// The window stream.
#include "core/streams/part_stream.h"

#include <algorithm>

#include "platform/rtl/format.h"

TPartStream::TPartStream(TStream* Base, int64_t Start, int64_t Size)
    : TStreamWrapper(Base), start_(Start), size_(Size) {
  SetKeepBase(true);
}

int32_t TPartStream::Read(void* Buffer, int32_t Count) {
  TStream* base = GetBaseStream();
  const int64_t saved = base->Position();
  // A base that cannot seek cannot be put back either.
  auto* wrapper = As<TStreamWrapper>(base);
  const bool restore = wrapper == nullptr || (wrapper->GetFeatures() & FeatureBit(sfSeek)) != 0;
  int32_t done = 0;
  try {
    base->SetPosition(start_ + position_);
    int32_t n = static_cast<int32_t>(std::clamp<int64_t>(size_ - position_, 0, std::max(Count, 0)));
    done = n > 0 ? base->Read(Buffer, n) : 0;
    position_ += done;
  } catch (...) {
    if (restore) base->SetPosition(saved);
    throw;
  }
  if (restore) base->SetPosition(saved);
  return done;
}

int64_t TPartStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t target;
  if (!SeekTarget(Offset, Origin, position_, size_, &target)) {
    throw EStreamError(Format("Неожиданное значение SeekOrigin: %d.", static_cast<int>(Origin)));
  }
  position_ = std::max<int64_t>(0, std::min(target, size_));
  return position_;
}

void TPartStream::StandardDispatch(void* message) {
  if (*static_cast<uint32_t*>(message) == kStreamLockOffsetMessage) {
    static_cast<TStreamLockOffsetMessage*>(message)->Offset += start_;
    return;
  }
  TStreamWrapper::StandardDispatch(message);
}
