// Reading the 10,000 integer values of one registry node kept in a registry
// table, through the cached registry (built for the node, then every value
// read through a snapshot), against SQLite reading the same values from a
// key-value table by key ("node\value", one prepared statement).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/registry/bfreg_node.h"
#include "dblayer/bindata/bindata_changer.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/registry/db_reg_cache.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/registry/reg_schema.h"

namespace {

constexpr int kValues = 10000;

// Both sides take their value names from here, v0 to v9999, so they hold the same keys with the
// same numbers.
std::string Name(int i) { return "v" + std::to_string(i); }

// A registry table whose node \Big holds kValues integers.
struct Registry {
  // Builds the table in steps that rely on each other: the folder and engine context come first,
  // then the tables are created from the schema, and only then is the project opened over them.
  Registry() : root(bench::WorkFolder("registry-cache")) {
    std::filesystem::create_directories(root + "/db");
    context = bench::StartApiContext(root, kKsModeTransactions);
    PDBApp = new tDBMaster();
    ResetTransMan();
    SetupBinDataChangeHandler(true);
    TSchemaDef* schema = regtest::MakeRegSchema(root + "/db");
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i) CreateTable(true, schema->get_SubSchema(i));
    db = ProjectOpenBySchema(schema, true, "", 0);
    BinData_PrepareSUBD(db);
    CreateBinDataLockFile(GetBinDataDefByName(db, "REGS")->FileName(true));
    // The values are first written to a registry in memory and then copied to the table in one
    // call. The stream is declared before the node that uses it, so it is destroyed last.
    TMemoryStream file;
    Owned<tRegNode> source(CreateBFReg(&file));
    source->OpenNode("\\Big", true);
    for (int i = 0; i < kValues; ++i) WriteInteger(source.get(), Name(i), i);
    // Back to the root, so that the copy takes in \Big as a node and not just its values.
    source->OpenNode("\\", false);
    Owned<tRegNode> target(CreateDBReg(db, "REGS"));
    target->Copy(source.get(), rcsRaise);
  }
  // The folder goes last, after the engine context that works in it has been shut. PDBApp is a
  // global, so it is cleared once its object is freed.
  ~Registry() {
    SetupBinDataChangeHandler(false);
    FreeObject(PDBApp);
    PDBApp = nullptr;
    ksShut(context);
    std::filesystem::remove_all(root);
  }
  std::string root;
  tKsContextRef context{};
  TSubd* db = nullptr;
};

void BM_CachedRegistryRead(benchmark::State& state) {
  Registry registry;
  for (auto _ : state) {
    // The cache is built anew in each iteration, so loading the node from the table is part of the
    // measured time. The snapshot, the node and the cache are destroyed in that order, each before
    // what it was obtained from.
    tDBCacheStorage cache(GetDBRegStorage(registry.db, "REGS"), {"\\Big"});
    Owned<tRegNode> node(cache.GetRegNode());
    node->OpenNode("\\Big", false);
    Owned<tRegSelection> all(node->CreateSnapshot());
    int64_t sum = 0;
    // Snapshot items are numbered from 1 to GetCount() inclusive.
    for (int32_t k = 1; k <= all->GetCount(); ++k) {
      tRegItemDef def = all->GetItemDef(k, kRegDefStream);
      TItemDefStreamGuard guard(def);
      sum += ReadInteger(def.Stream);
    }
    // The values are 0 to 9999, so the sum must be 10000 * 9999 / 2 = 49995000.
    if (sum != int64_t{kValues} * (kValues - 1) / 2) state.SkipWithError("wrong values");
  }
}

void BM_SqliteRead(benchmark::State& state) {
  const std::string root = bench::WorkFolder("registry-cache-sqlite");
  std::filesystem::create_directories(root);
  sqlite3* db = nullptr;
  sqlite3_open((root + "/kv.db").c_str(), &db);
  // WITHOUT ROWID keeps the value in the primary key's own tree, so a lookup by key needs a single
  // search.
  bench::SqlExec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID");
  bench::SqlExec(db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO kv VALUES (?, ?)", -1, &insert, nullptr);
  for (int i = 0; i < kValues; ++i) {
    std::string key = "Big\\" + Name(i);
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the key string lives only for this pass
    // of the loop.
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, &i, 4, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  bench::SqlExec(db, "COMMIT");
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &select, nullptr);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < kValues; ++i) {
      std::string key = "Big\\" + Name(i);
      sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      // The blob pointer is valid only until the statement is stepped or reset, so the value is
      // added before the reset. A key that is not found adds nothing, which the check of the sum
      // relies on.
      if (sqlite3_step(select) == SQLITE_ROW) sum += *static_cast<const int32_t*>(sqlite3_column_blob(select, 0));
      sqlite3_reset(select);
    }
    if (sum != int64_t{kValues} * (kValues - 1) / 2) state.SkipWithError("wrong values");
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  std::filesystem::remove_all(root);
}

BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedRegistryRead)->Unit(benchmark::kMillisecond);
KALO_RATIO("registry_cache_vs_sqlite", "BM_CachedRegistryRead", "BM_SqliteRead");

}  // namespace

