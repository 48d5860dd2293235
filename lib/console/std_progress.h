// The default progress indicator: a line on the status line that shows the
// caption after a delay and then the percentage, refreshed at most every
// 200 ms unless the value changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/object.h"

class tStdProgressInfo : public TObject {
  KALO_CLASS(tStdProgressInfo, TObject)
 public:
  // Shows the caption once the delay has passed since the first call.
  virtual void Start();
  // Refreshes the line; false when Esc may stop the work and was pressed.
  virtual bool Update(double value);
  // Restores the status line when it was shown.
  virtual void Stop();

  std::string Caption;
  std::string Text;
  std::string Trailer;
  bool EscapeStops = false;
  int32_t DelayMs = 0;
  bool Shown() const { return shown_; }

 private:
  // Milliseconds since the start (across midnight too).
  int32_t Elapsed(int32_t from) const;

  bool shown_ = false;
  bool started_ = false;
  int32_t startTime_ = 0;
  int32_t lastRefresh_ = 0;
  double lastValue_ = -1;
};
