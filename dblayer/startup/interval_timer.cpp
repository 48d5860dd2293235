/*
 * Measures elapsed time as the difference of two tick counts and turns a duration into text;
 * TimeRest, Alarm and GetTimerStr all derive from GetTimer, so SetTimer has to run before their
 * answers mean anything.
 */
#include "dblayer/startup/interval_timer.h"

#include <cmath>

#include "core/dates/date_format.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"

namespace dbtimer {

void TTimer::SetTimer() { start_ = os::TickCount(); }

int64_t TTimer::GetTimer() const { return static_cast<int64_t>(os::TickCount() - start_); }

std::string TTimer::GetTimerStr() const { return EasyTime(GetTimer()); }

int64_t TTimer::TimeRest() const { return interval_ - GetTimer(); }

bool TTimer::Alarm() const { return TimeRest() < 1; }

std::string EasyTime(int64_t milliseconds) {
  // Half a second rounds to the even neighbour, as the run time rounds.
  const auto seconds =
      static_cast<int64_t>(std::nearbyint(static_cast<double>(milliseconds) / 1000));
  std::string pattern = os::AnsiToOem("ss сек.");
  if (seconds >= 60) pattern = os::AnsiToOem("mm мин. ") + pattern;
  if (seconds >= 3600) pattern = os::AnsiToOem("hh час. ") + pattern;
  std::string text = TimeToTimeString(pattern, static_cast<STime>(seconds));
  // 3723000 ms become 3723 s and "01 час. 02 мин. 03 сек."; one zero goes, so a zero duration
  // still reads "0 сек.".
  if (!text.empty() && text[0] == '0') text.erase(0, 1);
  return text;
}

}  // namespace dbtimer
