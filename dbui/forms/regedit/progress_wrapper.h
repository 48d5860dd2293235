// The key list's progress bar, shown only for listings that take a while:
// asking for it notes the wish and the moment, and the bar appears with the
// first position set more than a second later, so a short listing never
// flickers a bar.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"

class TProgressBar;

class TProgressWrapper : public TSBaseClass {
  KALO_CLASS(TProgressWrapper, TSBaseClass)
 public:
  // How long a wish to be visible waits before the bar shows.
  static constexpr uint64_t kShowDelayMs = 1000;

  // Bar must outlive the wrapper.
  explicit TProgressWrapper(TProgressBar* Bar) : bar_(Bar) {}

  // True notes the wish and the moment (os::TickCount); false hides at once.
  void SetVisible(bool Value);
  // Shows or hides the bar as wished once the delay is over, then sets the
  // position.
  void SetPosition(int32_t Value);
  int32_t GetPosition() const;

 private:
  TProgressBar* bar_;
  bool wanted_ = false;
  uint64_t askedAt_ = 0;
};
