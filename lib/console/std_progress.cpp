// The default progress indicator (std_progress.h).
#include "lib/console/std_progress.h"

#include <cmath>

#include "core/dates/sdate.h"
#include "core/sys/ui_hooks.h"

namespace {

constexpr int32_t kRefreshMs = 200;
constexpr int32_t kDayMs = 24 * 60 * 60 * 1000;
constexpr char kEscape = 27;

void AddPart(std::string& line, const std::string& part) {
  if (!part.empty()) line += part + " ";
}

}  // namespace

// A negative difference means the clock passed midnight: from 86399900 to 100 gives -86399800, and
// adding one day makes 200.
int32_t tStdProgressInfo::Elapsed(int32_t from) const {
  const int32_t d = TimeMs() - from;
  return d < 0 ? d + kDayMs : d;
}

void tStdProgressInfo::Start() {
  // Stop leaves this flag set, so the delay still counts from the first Start.
  if (!started_) {
    started_ = true;
    startTime_ = TimeMs();
  }
  if (!shown_ && Elapsed(startTime_) >= DelayMs) {
    StatusMessage(this, Caption, false);
    shown_ = true;
    lastRefresh_ = TimeMs();
  }
}

bool tStdProgressInfo::Update(double value) {
  if (!shown_) Start();
  if (!shown_) return true;
  if (Elapsed(lastRefresh_) >= kRefreshMs || value != lastValue_) {
    std::string line;
    AddPart(line, Caption);
    AddPart(line, Text);
    // A negative value leaves the percentage out; 0.256 shows 26% and 1.7 is held at 100%.
    if (value >= 0) line += std::to_string(std::lround(std::fmin(value, 1.0) * 100)) + "% ";
    AddPart(line, Trailer);
    StatusMessage(this, line, false);
    lastValue_ = value;
    lastRefresh_ = TimeMs();
  }
  // KeyPressed takes keys out of the input, so it is called only when EscapeStops is set.
  return !(EscapeStops && KeyPressed() == kEscape);
}

void tStdProgressInfo::Stop() {
  if (shown_) EnableStatus(this);
  shown_ = false;
}
