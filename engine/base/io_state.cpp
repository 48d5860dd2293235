// Retry pacing of shared-file operations.
#include "engine/base/io_state.h"

tIOState::tIOState(int32_t baseDelay, int32_t minDelay, int32_t maxDelay)
    : baseDelay_(baseDelay), maxDelay_(maxDelay), minDelay_(minDelay) {}

int32_t tIOState::StartIOReq() {
  attempt_ = 1;
  return IODelay();
}

void tIOState::FinishIOReq() {
  prevAttempts_ = lastAttempts_;
  lastAttempts_ = attempt_;
}

int32_t tIOState::Clamp(int32_t d) const {
  if (d < minDelay_) return minDelay_;
  if (d > maxDelay_) return maxDelay_;
  return d;
}

int32_t tIOState::IODelay() {
  if (attempt_ == 1) {
    const int32_t last = lastAttempts_;
    const int32_t prev = prevAttempts_;
    int32_t& b = baseDelay_;
    if (last != 0 && prev != 0) {
      if (last == 1) {
        if (prev == 2) b -= b / 10;
      } else if (last == 2) {
        if (prev == 2) {
          b += b / 10;
        } else if (prev > 2) {
          b += b / 5;
        }
      } else if (last >= 3) {
        b += prev < 3 ? (b / 5) * 2 : b / 2;
      }
    }
    b = Clamp(b);
  }
  int32_t d = baseDelay_;
  // Growth stops once the bound is reached: the result is clamped anyway, and
  // long runs of retries would otherwise overflow.
  for (int32_t i = 1; i < attempt_ && d < maxDelay_; ++i) d += (d / 5) * 2;
  return Clamp(d);
}
