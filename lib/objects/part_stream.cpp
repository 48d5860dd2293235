// The read-only window stream.
#include "lib/objects/part_stream.h"

#include "lib/log/log_print.h"
#include "platform/rtl/format.h"

namespace objlib {

tPartStream::tPartStream(tStream* base, int32_t start, int32_t size) : base_(base) {
  ResetPart(start, size);
}

void tPartStream::ResetPart(int32_t start, int32_t size) {
  if (base_ == nullptr) throw ELog(EError("tPartStream.Create: основной поток не определён."), 1);
  int32_t baseSize = base_->GetSize();
  int64_t end = static_cast<int64_t>(start) + size;
  if (start < 0 || start > baseSize || size < 0 || end > baseSize) {
    RaiseException(kStInitError, 0);
  }
  start_ = start;
  windowSize_ = size;
  end_ = static_cast<int32_t>(end);
  size_ = size;
  Seek(0);
}

void tPartStream::Read(void* buffer, uint16_t count) {
  int32_t saved = base_->GetPos();
  if (saved != absPos_) base_->Seek(absPos_);
  int32_t pos = GetPos();
  if (static_cast<int64_t>(pos) + count > windowSize_) {
    LogPrintLine(Format("%d, %d, %d", static_cast<int>(pos), static_cast<int>(count),
                        static_cast<int>(windowSize_)));
    RaiseException(kStReadError, 0);
  }
  base_->Read(buffer, count);
  absPos_ = base_->GetPos();
  base_->Seek(saved);
}

void tPartStream::Reset() {
  base_->Reset();
  tStream::Reset();
  size_ = windowSize_;
}

void tPartStream::Seek(int32_t position) {
  if (position < 0) position = 0;
  absPos_ = start_ + position;
  position_ = position;
}

void tPartStream::Truncate() { RaiseException(kStError, 0); }

void tPartStream::Write(const void*, uint16_t) { RaiseException(kStWriteError, 0); }

void tPartStream::GetAddrParam(int32_t position, trAddrParam& param, uint16_t count) {
  base_->GetAddrParam(start_ + position, param, count);
  // Direct access never reaches beyond the window.
  int32_t left = position < windowSize_ ? windowSize_ - position : 0;
  if (param.Count > left) param.Count = static_cast<uint16_t>(left);
}

void tPartStream::Lock(int32_t position, int32_t count) { base_->Lock(start_ + position, count); }

void tPartStream::Unlock(int32_t position, int32_t count) {
  base_->Unlock(start_ + position, count);
}

}  // namespace objlib
