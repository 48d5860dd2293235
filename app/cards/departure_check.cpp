#include "app/cards/departure_check.h"

#include <cmath>

namespace {

TDateTime DayOf(TDateTime Value) { return std::floor(Value); }

}  // namespace

TDepartureVerdict CheckDeparture(const TDepartureInput& In, TDateTime Now) {
  if (In.Date == 0 && In.Time == 0) return {};
  if (In.Date == 0) return {daBackToDate, _SDepartureDateMissing, false};
  const TDateTime date = DayOf(In.Date);
  const TDateTime moment = date + (In.Time - DayOf(In.Time));
  if (moment > Now) {
    return {date > DayOf(Now) ? daBackToDate : daBackToTime, _SDepartureInFuture, false};
  }
  if (In.Registered != 0 && date < DayOf(In.Registered)) {
    return {daBackToDate, _SDepartureBeforeRegistration, false};
  }
  if (In.Validity != 0 && date > DayOf(In.Validity)) {
    return {daBackToDate, _SDepartureAfterValidity, true};
  }
  if (In.Stay != 0 && date > DayOf(In.Stay)) return {daBackToDate, _SDepartureAfterStay, true};
  if (Now - moment > 1) return {daBackToDate, _SDepartureLate, true};
  return {};
}
