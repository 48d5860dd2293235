// A database HOTEL in `root` with one engine table GUESTS, for the benchmarks
// of the data layer: the engine context is started there, the table is made
// and the database opened; `describe` adds GUESTS' fields. Everything goes
// with the object, the folder too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/support/api_start.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace bench {

class GuestsDatabase {
 public:
  using Describe = std::function<void(TSchemaDef* schema, TSubSchema* guests)>;
  // `mode`: the engine's start mode (StartApiContext).
  GuestsDatabase(const std::string& root, const Describe& describe, int mode = 0) : root_(root) {
    context_ = StartApiContext(root, mode);
    master_ = new tDBMaster();
    PDBApp = master_;
    ResetTransMan();
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root);
    TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
    describe(d, guests);
    guests->PutModeOpen(7);
    if (CreateTable(true, guests) != 0) std::abort();
    db = ProjectOpenBySchema(d, true, "", 0);
  }
  ~GuestsDatabase() {
    ResetTransMan();
    FreeObject(master_);
    PDBApp = nullptr;
    ksShut(context_);
    std::filesystem::remove_all(root_);
  }
  GuestsDatabase(const GuestsDatabase&) = delete;
  GuestsDatabase& operator=(const GuestsDatabase&) = delete;

  // A new table object over every record (owned by its handler).
  tTabSelect* Guests() { return dynamic_cast<tTabSelect*>(db->GetSubNotVirtTable("GUESTS")); }

  tKsContextRef Context() const { return context_; }

  TSubd* db = nullptr;

 private:
  std::string root_;
  tKsContextRef context_ = nullptr;
  tDBMaster* master_ = nullptr;
};

}  // namespace bench
