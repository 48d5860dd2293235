// Record writes into a shared table's change journal against SQLite in WAL
// mode with synchronous=FULL doing the same inserts, in one run:
// - single: 100,000 records, each its own durable write (a journal wait,
//   the image, the entry and the head; an autocommitted INSERT);
// - txn: the same records in transactions of 1,000 (StartTrans and
//   FinishTrans around them; BEGIN and COMMIT).
// Both write into the same folder of the same disk.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/engine_context.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_guests.h"
#include "engine/base/ks_types.h"
#include "engine/tables/journal.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/transaction.h"
#include "platform/rtl/coding.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kPerTransaction = 1000;
constexpr int kNameLength = 20;

using bench::Field;

// A folder, an engine context with transactions, and a fresh shared table
// (ID surrogate key, NAME key of 20, SUM) for each benchmark.
class Engine {
 public:
  explicit Engine(const std::string& root) : root_(root), context_(root) {
    std::vector<ELEMENT> elems = {Field("ID", 4, 8, 0x30), Field("NAME", kNameLength, 0, 0x10),
                                  Field("SUM", 4, 7, 0)};
    if (amTableCreate(root_ + "/GUESTS", "DK", "RK", handle_, elems.data(),
                      static_cast<int32_t>(elems.size()), kOpenShared | kOpenCreating, "WK") != 0) {
      std::abort();
    }
  }
  ~Engine() { amTableClose(handle_); }
  tTab* Table() { return *handle_; }
  tTableManager& Manager() { return context_.Manager(); }

  void Write(int i) {
    std::string rec = U24(0) + std::string(4, '\0') + bench::GuestName(i);
    PutFixed32(&rec, static_cast<uint32_t>(i));
    tJournalUpdate update(Table());
    if (update.Status() != 0 ||
        amWriteChange(Table(), rec.data(), tChangeKind::kAdd, nullptr) != 0 ||
        update.Commit() != 0) {
      std::abort();
    }
  }

 private:
  static std::string U24(uint32_t v) {
    std::string s;
    PutFixed24(&s, v);
    return s;
  }
  std::string root_;
  bench::EngineContext context_;
  tTabHandle handle_ = nullptr;
};

// The SQLite side, NAME indexed as the engine's table has it.
struct Sqlite : bench::SqliteGuests {
  explicit Sqlite(const std::string& root) : SqliteGuests(root, "INDEX") {}
};

// Times `run` on a fresh `Target` in a folder of its own; making the target
// and removing the folder are not timed.
template <class Target>
void Fresh(benchmark::State& state, const char* what, void (*run)(Target&)) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = "/tmp/kalo-journal-bench-" + std::to_string(getpid()) + "-" + what;
    {
      Target target(root);
      state.ResumeTiming();
      run(target);
      state.PauseTiming();
    }
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void EngineSingle(Engine& engine) {
  for (int i = 0; i < kRecords; ++i) engine.Write(i);
}

void SqliteSingle(Sqlite& db) {
  for (int i = 0; i < kRecords; ++i) db.Insert(i);
}

void EngineTxn(Engine& engine) {
  tTab* table = engine.Table();
  for (int i = 0; i < kRecords;) {
    tTrans* trans = nullptr;
    if (engine.Manager().StartTrans(&table, 1, trans) != 0) std::abort();
    for (int k = 0; k < kPerTransaction; ++k) engine.Write(i++);
    if (engine.Manager().FinishTrans(trans, true) != 0) std::abort();
  }
}

void SqliteTxn(Sqlite& db) {
  for (int i = 0; i < kRecords;) {
    db.Exec("BEGIN");
    for (int k = 0; k < kPerTransaction; ++k) db.Insert(i++);
    db.Exec("COMMIT");
  }
}

void BM_EngineWriteSingle(benchmark::State& state) { Fresh(state, "single", EngineSingle); }
void BM_SqliteWriteSingle(benchmark::State& state) { Fresh(state, "sqlite-single", SqliteSingle); }
void BM_EngineWriteTxn(benchmark::State& state) { Fresh(state, "txn", EngineTxn); }
void BM_SqliteWriteTxn(benchmark::State& state) { Fresh(state, "sqlite-txn", SqliteTxn); }

BENCHMARK(BM_EngineWriteSingle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWriteSingle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWriteTxn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWriteTxn)->Iterations(1)->Unit(benchmark::kMillisecond);

KALO_RATIO("engine_write_single_vs_sqlite", "BM_EngineWriteSingle/iterations:1",
           "BM_SqliteWriteSingle/iterations:1");
KALO_RATIO("engine_write_txn_vs_sqlite", "BM_EngineWriteTxn/iterations:1",
           "BM_SqliteWriteTxn/iterations:1");

}  // namespace
