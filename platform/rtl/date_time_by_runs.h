// The general walk behind FormatDateTime, apart from its header so that the
// checks of the short cut reach it without every user of dates seeing it.
#pragma once

#include <string>

#include "platform/rtl/date_time.h"

// FormatDateTime without the short cut it takes for the system's own layouts
// ("dd.mm.yyyy", "h:nn:ss"); both give the same text for every pattern and
// value.
std::string FormatDateTimeByRuns(const std::string& pattern, TDateTime value);
