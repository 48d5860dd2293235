// The data layer of a benchmark over its own databases: the engine context
// started with transactions in `root`, a database master as PDBApp and a
// fresh transaction manager; everything, the folder too, goes with the
// object. A failure stops the program.
#pragma once

#include <filesystem>
#include <string>

#include "bench/support/api_start.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/database_base.h"

namespace bench {

class DataLayerStart {
 public:
  explicit DataLayerStart(const std::string& root) : root_(root) {
    std::filesystem::create_directories(root + "/db");
    context_ = StartApiContext(root, kKsModeTransactions);
    master_ = new tDBMaster();
    PDBApp = master_;
    ResetTransMan();
  }
  ~DataLayerStart() {
    ResetTransMan();
    FreeObject(master_);
    PDBApp = nullptr;
    ksShut(context_);
    std::filesystem::remove_all(root_);
  }
  DataLayerStart(const DataLayerStart&) = delete;
  DataLayerStart& operator=(const DataLayerStart&) = delete;

 private:
  std::string root_;
  tKsContextRef context_ = nullptr;
  tDBMaster* master_ = nullptr;
};

}  // namespace bench
