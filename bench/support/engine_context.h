// The engine context of a benchmark: the thread's context, started with
// transactions in `root` (its temp and transaction log folders made there);
// a failure stops the program. The thread's slot is cleared on destruction.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/tables/table_manager.h"

namespace bench {

class EngineContext {
 public:
  explicit EngineContext(const std::string& root) : context_(new tContextTM) {
    std::filesystem::create_directories(root + "/trans");
    context_->IOManager().SetParam(800, 30, 3, 1024, root + "/temp", "BENCH");
    tTableManagerParams p;
    p.Mode = kTransEnabled;
    p.TransTimeOut = 600;
    p.StationName = "BENCH";
    p.TransPath = root + "/trans";
    context_->TableManager().SetParam(p);
    SetKsThreadContext(context_.get());
    if (context_->IOManager().Activate() != 0 || context_->TableManager().Activate() != 0) {
      std::abort();
    }
  }
  ~EngineContext() {
    SetKsThreadContext(nullptr);
    context_.reset();
  }
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  tTableManager& Manager() { return context_->TableManager(); }
  tDataIOManager& IO() { return context_->IOManager(); }

 private:
  Owned<tContextTM> context_;
};

}  // namespace bench
