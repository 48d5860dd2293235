// The start header of a program run in the log, as a test's hand-made log
// holds it (program "/p", command line "p").
#pragma once

#include <string>

#include "lib/log/log_format.h"

inline std::string TestLogStartHeader(const char* date, const char* time) {
  LogRunInfo info;
  info.programPath = "/p";
  info.commandLine = "p";
  info.date = date;
  info.time = time;
  return FormatLogStartHeader(info);
}
