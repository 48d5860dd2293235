// The start of a benchmark's engine context through the interface, as a
// station of the database in `root` (its temp and transaction folders made
// there); a failure stops the program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/ks.h"

namespace bench {

// `mode`: the engine's start mode (kKsModeTransactions for a station that
// writes in transactions).
inline tKsContextRef StartApiContext(const std::string& root, int mode = 0) {
  std::filesystem::create_directories(root + "/TRANS");
  INIT init;
  init.TempPath = root + "/temp";
  init.StationName = "BENCH";
  init.TransPath = root + "/TRANS";
  if (mode != 0) init.Mode = mode;
  tKsContextRef context = nullptr;
  if (ksCreate(context) != 0 || ksInit(context, &init) != 0) std::abort();
  return context;
}

}  // namespace bench
