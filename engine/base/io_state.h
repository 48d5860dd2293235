// Retry pacing of shared-file operations (lock, read, write). The file layer
// sleeps `IODelay` milliseconds before each repeated attempt of a request.
//
// The state remembers how many attempts the last two requests needed, so the
// base delay drifts up while the files stay busy and down by a tenth when a
// request succeeds at once after one that needed two attempts. Every further
// attempt of one request waits two fifths longer than the one before. All
// delays stay within [minDelay, maxDelay].
#pragma once

#include <cstdint>

#include "platform/rtl/object.h"

class tIOState : public TObject {
  KALO_CLASS(tIOState, TObject)
 public:
  // The second argument is the lower bound, the third the upper bound.
  tIOState(int32_t baseDelay, int32_t minDelay, int32_t maxDelay);

  // Starts a request: attempt 1; returns the delay of that attempt (and adapts
  // the base delay to the two previous requests).
  int32_t StartIOReq();
  // Counts one more attempt of the current request.
  void IncRepeat() { ++attempt_; }
  // Ends the request: its attempt count becomes the last, the last the previous.
  void FinishIOReq();
  // The delay in milliseconds before the current attempt. At attempt 1 it
  // adapts the base delay first, so call it once per attempt.
  int32_t IODelay();

  int32_t Attempt() const { return attempt_; }
  int32_t LastAttempts() const { return lastAttempts_; }
  int32_t PrevAttempts() const { return prevAttempts_; }
  int32_t BaseDelay() const { return baseDelay_; }

 private:
  int32_t Clamp(int32_t d) const;

  int32_t attempt_ = 0;
  int32_t lastAttempts_ = 0;
  int32_t prevAttempts_ = 0;
  int32_t baseDelay_;
  int32_t maxDelay_;
  int32_t minDelay_;
};
