// A database folder made from the demo description in resources/: its
// "db/HOTEL.KST" under the temporary folder, whose path is returned as the
// root for an EngineConnection (the tables are made when it opens).
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

inline std::string DemoRoot(const TempDir& dir) {
  std::filesystem::create_directories(dir.path() + "/db");
  std::filesystem::copy_file(std::string(KALO_RESOURCES_DIR) + "/demo/DEMO.KST",
                             dir.path() + "/db/HOTEL.KST");
  return dir.path();
}
