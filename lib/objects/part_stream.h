// `tPartStream`: a read-only window [start, start + size) on another stream of
// the object library, which it does not own.
#pragma once

#include <cstdint>

#include "lib/objects/stream.h"

namespace objlib {

class tPartStream : public tStream {
  KALO_CLASS(tPartStream, tStream)
 public:
  // `base` must outlive the window. A nil base is EError (logged); a window
  // outside the base's size is stream error -2.
  tPartStream(tStream* base, int32_t start, int32_t size);
  // Moves the window, with the constructor's checks, and seeks to 0.
  void ResetPart(int32_t start, int32_t size);

  int32_t GetSize() override { return windowSize_; }
  int32_t GetPos() override { return absPos_ - start_; }
  // Reads from the base and restores the base's position; reading past the
  // window logs "pos, count, size" and raises -3.
  void Read(void* buffer, uint16_t count) override;
  void Reset() override;
  void Seek(int32_t position) override;
  // Read-only: Write raises -4, Truncate -1.
  void Truncate() override;
  void Write(const void* buffer, uint16_t count) override;
  void GetAddrParam(int32_t position, trAddrParam& param, uint16_t count) override;
  void Lock(int32_t position, int32_t count) override;
  void Unlock(int32_t position, int32_t count) override;

 private:
  tStream* base_;
  int32_t start_ = 0;
  int32_t windowSize_ = 0;
  int32_t end_ = 0;
  int32_t absPos_ = 0;
};

}  // namespace objlib
