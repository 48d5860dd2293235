// The general walk behind DateToDateString, apart from its header so that the
// checks of the short cut reach it without every user of dates seeing it.
#pragma once

#include <string>

#include "core/dates/sdate.h"

// DateToDateString without the short cut it takes for the usual layouts
// ("dd/mm/yyyy", "dd.mm.yy"); both give the same text for every format and
// date.
std::string DateToDateStringByRuns(const std::string& fmt, SDate date, bool showNull);
