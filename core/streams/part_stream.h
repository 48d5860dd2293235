// `TPartStream`: a read-only window of a fixed size on a region of another
// stream. The window never owns its base, reads straight from it (one seek
// per read) and puts the base's position back afterwards, so the base can be
// shared with other readers.
#pragma once

#include <cstdint>

#include "core/streams/stream_wrapper.h"

class TPartStream : public TStreamWrapper {
  KALO_CLASS(TPartStream, TStreamWrapper)
 public:
  // A window of Size bytes from Start of Base, positioned at 0. Base stays
  // the caller's and must outlive the window.
  TPartStream(TStream* Base, int64_t Start, int64_t Size);

  int64_t Start() const { return start_; }

  int64_t GetSize() override { return size_; }
  // Reads at most up to the window's end.
  int32_t Read(void* Buffer, int32_t Count) override;
  // Relative to the window; the result is clamped to 0 .. size. An origin
  // other than the three known ones raises EStreamError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // Read and seek; writing raises EStreamFeatureUnsupported.
  uint8_t GetFeatures() override { return FeatureBit(sfRead) | FeatureBit(sfSeek); }

 protected:
  // Adds Start to the offset of a lock-offset message.
  void StandardDispatch(void* message) override;

 private:
  int64_t start_;
  int64_t size_;
  int64_t position_ = 0;
};
