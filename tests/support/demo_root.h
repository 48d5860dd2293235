// The demo description in resources/ for tests: a database folder made from
// it, or its schema placed on a folder.
#pragma once

#include <filesystem>
#include <string>

#include "descriptions/schema/kst_file.h"
#include "tests/support/temp_dir.h"
#include "kalo_test_paths.h"

inline std::string DemoKstPath() { return std::string(KALO_RESOURCES_DIR) + "/demo/DEMO.KST"; }

// "db/HOTEL.KST" under `root`, where a station of `root` finds its database
// (the tables are made when it opens).
inline void PlaceDemo(const std::string& root) {
  std::filesystem::create_directories(root + "/db");
  std::filesystem::copy_file(DemoKstPath(), root + "/db/HOTEL.KST");
}

// PlaceDemo under the temporary folder, whose path is returned as the root
// for an EngineConnection.
inline std::string DemoRoot(const TempDir& dir) {
  PlaceDemo(dir.path());
  return dir.path();
}

// The demo schema with its tables in `folder` (the caller owns it).
inline TSchemaDef* DemoSchema(const std::string& folder) {
  TSchemaDef* d = SchemaDefRead(DemoKstPath());
  d->PutDataBasePath(folder);
  return d;
}
