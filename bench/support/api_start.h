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
// `station`: the station's name (stations of one database need their own).
inline tKsContextRef StartApiContext(const std::string& root, int mode = 0,
                                     const std::string& station = "BENCH") {
  std::filesystem::create_directories(root + "/TRANS");
  INIT init;
  init.TempPath = root + "/temp";
  init.StationName = station;
  init.TransPath = root + "/TRANS";
  if (mode != 0) init.Mode = mode;
  tKsContextRef context = nullptr;
  if (ksCreate(context) != 0 || ksInit(context, &init) != 0) std::abort();
  return context;
}

}  // namespace bench
