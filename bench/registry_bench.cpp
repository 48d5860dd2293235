// Writing 100,000 integer values into a new binary registry file (100 nodes
// of 1000 values), committing durably, reopening and reading one value back,
// against the same through an SQLite key-value table (one transaction, keys
// "node\value", default durability). Packing a chain of 20,000 nested nodes
// against packing 20,000 nodes side by side (in two groups): the same number of elements, so
// a pack that costs the same per element at any depth stays near 1.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/registry/bfreg_node.h"
#include "core/registry/reg_utils.h"
#include "core/streams/cache_routines.h"

namespace {

constexpr int kNodes = 100;
constexpr int kValuesPerNode = 1000;

std::string TempName(const char* suffix) {
  return "/tmp/kalo-registry-bench-" + std::to_string(getpid()) + suffix;
}

void BM_RegistryWriteCommitReopen(benchmark::State& state) {
  const std::string name = TempName(".mbr");
  for (auto _ : state) {
    unlink(name.c_str());
    {
      Owned<TStream> stream(CreateFileStream(name, fmOpenReadWrite | fmShareExclusive, true));
      Owned<tBFRegNode> root(CreateBFReg(stream.get()));
      for (int n = 0; n < kNodes; ++n) {
        root->OpenNode("\\node" + std::to_string(n), true);
        for (int i = 0; i < kValuesPerNode; ++i) {
          WriteInteger(root.get(), "value" + std::to_string(i), n * kValuesPerNode + i);
        }
      }
      root.reset();
      CloseBFReg(stream.get());
    }
    Owned<TStream> stream(CreateFileStream(name, fmOpenReadWrite | fmShareExclusive, false));
    Owned<tBFRegNode> root(CreateBFReg(stream.get()));
    root->OpenNode("\\node42", false);
    if (ReadInteger(root.get(), "value7") != 42007) state.SkipWithError("wrong value");
  }
  unlink(name.c_str());
}

void BM_SqliteWriteCommitReopen(benchmark::State& state) {
  const std::string name = TempName(".db");
  for (auto _ : state) {
    unlink(name.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(name.c_str(), &db);
    bench::SqlExec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID");
    bench::SqlExec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES (?, ?)", -1, &insert, nullptr);
    for (int n = 0; n < kNodes; ++n) {
      for (int i = 0; i < kValuesPerNode; ++i) {
        std::string key = "node" + std::to_string(n) + "\\value" + std::to_string(i);
        int32_t value = n * kValuesPerNode + i;
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, &value, 4, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    }
    sqlite3_finalize(insert);
    bench::SqlExec(db, "COMMIT");
    sqlite3_close(db);

    sqlite3_open(name.c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'node42\\value7'", -1, &select,
                       nullptr);
    int32_t value = 0;
    if (sqlite3_step(select) == SQLITE_ROW)
      value = *static_cast<const int32_t*>(sqlite3_column_blob(select, 0));
    if (value != 42007) state.SkipWithError("wrong value");
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
  unlink(name.c_str());
}

BENCHMARK(BM_SqliteWriteCommitReopen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryWriteCommitReopen)->Unit(benchmark::kMillisecond);
KALO_RATIO("registry_vs_sqlite", "BM_RegistryWriteCommitReopen", "BM_SqliteWriteCommitReopen");

constexpr int kPackNodes = 20000;

// A registry file of kPackNodes nodes, nested or side by side, each with one
// value.
void WritePackSource(const std::string& name, bool nested) {
  unlink(name.c_str());
  Owned<TStream> stream(CreateFileStream(name, fmOpenReadWrite | fmShareExclusive, true));
  Owned<tBFRegNode> root(CreateBFReg(stream.get()));
  for (int i = 0; i < kPackNodes; ++i) {
    // Side by side: two groups, as a node holds at most 16380 children.
    root->OpenNode(nested ? "n" : "\\g" + std::to_string(i % 2) + "\\n" + std::to_string(i), true);
    WriteInteger(root.get(), "v", i);
  }
  root.reset();
  CloseBFReg(stream.get());
}

void PackBench(benchmark::State& state, bool nested) {
  const std::string name = TempName(nested ? "-chain.mbr" : "-flat.mbr");
  for (auto _ : state) {
    state.PauseTiming();
    WritePackSource(name, nested);
    state.ResumeTiming();
    Pack(name);
  }
  unlink(name.c_str());
}

void BM_PackChain(benchmark::State& state) { PackBench(state, true); }
void BM_PackFlat(benchmark::State& state) { PackBench(state, false); }

BENCHMARK(BM_PackFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackChain)->Unit(benchmark::kMillisecond);
KALO_RATIO("registry_pack_chain_vs_flat", "BM_PackChain", "BM_PackFlat");

}  // namespace
