// Record adds through ksRecordUpdate against SQLite in WAL mode with
// synchronous=FULL doing the same inserts, in one run:
// - single: 100,000 adds, each its own call without a transaction (a
//   durable journal write each; an autocommitted INSERT each);
// - txn: the same 100,000 adds in one transaction (BEGIN ... COMMIT);
// - unique: the median time of one add inside a transaction to a table of
//   1,000,000 records with a unique NAME key (the permanent part and its
//   index; a UNIQUE index in SQLite), over 1,000 adds.
// Both sides write into the same folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_guests.h"
#include "engine/api/api_call.h"
#include "engine/ks.h"
#include "platform/rtl/coding.h"
#include "tests/engine/tables/permanent_part.h"

namespace {

constexpr int kRecords = 100000;
constexpr int32_t kBigTable = 1'000'000;
constexpr int kUniqueAdds = 1000;
constexpr int kNameLength = 20;

// A record of the table: number, ID (surrogate), NAME, SUM.
std::string RecordOf(int i, int32_t number = 0) {
  std::string rec;
  PutFixed24(&rec, static_cast<uint32_t>(number));
  PutFixed32(&rec, 0);
  rec += bench::GuestName(i);
  PutFixed32(&rec, static_cast<uint32_t>(i));
  return rec;
}

using bench::Field;

std::string Folder(const char* what) {
  return "/tmp/kalo-records-bench-" + std::to_string(getpid()) + "-" + what;
}

// An engine context of this thread in `root` and table GUESTS (ID
// surrogate, NAME of 20: a unique key or a plain one, SUM).
class Engine {
 public:
  Engine(const std::string& root, bool uniqueName) : root_(root) {
    const uint8_t nameMode = uniqueName ? 2 : 1;
    context_ = bench::StartApiContext(root, kKsModeTransactions);
    tElementArray elems = {Field("ID", 4, 8, 3), Field("NAME", kNameLength, 0, nameMode),
                           Field("SUM", 4, 7, 0)};
    if (ksTableCreate(Path(), elems, "DK", "RK", "WK", 0x1, table_) != 0) {
      std::abort();
    }
  }
  ~Engine() {
    ksTableClose(table_);
    ksShut(context_);
  }
  std::string Path() const { return root_ + "/GUESTS"; }
  tKsTable& Table() { return table_; }

  void Add(int i) {
    std::string rec = RecordOf(i);
    if (ksRecordUpdate(table_, rec.data()) < 0) std::abort();
  }
  tKsTrans Start() {
    tHandleAr tables{table_};
    tKsTrans trans = nullptr;
    if (ksStartTransaction(tables, trans) != 0) std::abort();
    return trans;
  }
  void Finish(tKsTrans& trans) {
    if (ksFinishTransaction(trans, true) != 0) std::abort();
  }

 private:
  std::string root_;
  tKsContextRef context_ = nullptr;
  tKsTable table_ = nullptr;
};

// The SQLite side, NAME unique or plain as the engine's.
struct Sqlite : bench::SqliteGuests {
  Sqlite(const std::string& root, bool unique) : SqliteGuests(root, unique ? "UNIQUE" : "") {}
};

// Times `run` on a fresh target in a folder of its own; making the target
// and removing the folder are not timed.
template <class Target, class Run>
void Fresh(benchmark::State& state, const char* what, Run run) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = Folder(what);
    {
      Target target(root, false);
      state.ResumeTiming();
      run(target);
      state.PauseTiming();
    }
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_KsAddSingle(benchmark::State& state) {
  Fresh<Engine>(state, "single", [](Engine& e) {
    for (int i = 0; i < kRecords; ++i) e.Add(i);
  });
}
void BM_SqliteAddSingle(benchmark::State& state) {
  Fresh<Sqlite>(state, "sqlite-single", [](Sqlite& db) {
    for (int i = 0; i < kRecords; ++i) db.Insert(i);
  });
}
void BM_KsAddOneTxn(benchmark::State& state) {
  Fresh<Engine>(state, "txn", [](Engine& e) {
    tKsTrans trans = e.Start();
    for (int i = 0; i < kRecords; ++i) e.Add(i);
    e.Finish(trans);
  });
}
void BM_SqliteAddOneTxn(benchmark::State& state) {
  Fresh<Sqlite>(state, "sqlite-txn", [](Sqlite& db) {
    db.Exec("BEGIN");
    for (int i = 0; i < kRecords; ++i) db.Insert(i);
    db.Exec("COMMIT");
  });
}

// The median of the times `add` takes for adds kBigTable + 0, 1, ...
template <class Add>
double MedianAdd(Add add) {
  std::vector<double> times;
  for (int i = 0; i < kUniqueAdds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    add(kBigTable + i);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + kUniqueAdds / 2, times.end());
  return times[kUniqueAdds / 2];
}

void BM_KsUniqueAdd(benchmark::State& state) {
  const std::string root = Folder("unique");
  {
    Engine e(root, true);
    std::vector<std::string> records;
    records.reserve(kBigTable);
    for (int32_t i = 0; i < kBigTable; ++i) records.push_back(RecordOf(i, i + 1));
    tTabHandle h = TabOf(e.Table());
    if (PutIndexedPermanentPart(e.Path(), h, records, {2}) != 0 ||
        ksTableOpen(e.Path(), "RK", "WK", 0x1, e.Table()) != 0) {
      std::abort();
    }
    for (auto _ : state) {
      tKsTrans trans = e.Start();
      state.SetIterationTime(MedianAdd([&](int i) { e.Add(i); }));
      if (ksFinishTransaction(trans, false) != 0) std::abort();
    }
    // A duplicate is refused.
    std::string dup = RecordOf(kBigTable / 2);
    if (ksRecordUpdate(e.Table(), dup.data()) != -25) std::abort();
  }
  std::filesystem::remove_all(root);
}
void BM_SqliteUniqueAdd(benchmark::State& state) {
  const std::string root = Folder("sqlite-unique");
  {
    Sqlite db(root, true);
    db.Exec("BEGIN");
    for (int32_t i = 0; i < kBigTable; ++i) db.Insert(i);
    db.Exec("COMMIT");
    for (auto _ : state) {
      db.Exec("BEGIN");
      state.SetIterationTime(MedianAdd([&](int i) { db.Insert(i); }));
      db.Exec("ROLLBACK");
    }
  }
  std::filesystem::remove_all(root);
}

BENCHMARK(BM_KsAddSingle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteAddSingle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KsAddOneTxn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteAddOneTxn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KsUniqueAdd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteUniqueAdd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

KALO_RATIO("ks_add_single_vs_sqlite", "BM_KsAddSingle/iterations:1",
           "BM_SqliteAddSingle/iterations:1");
KALO_RATIO("ks_add_one_txn_vs_sqlite", "BM_KsAddOneTxn/iterations:1",
           "BM_SqliteAddOneTxn/iterations:1");
KALO_RATIO("ks_unique_add_median_vs_sqlite", "BM_KsUniqueAdd/iterations:3/manual_time",
           "BM_SqliteUniqueAdd/iterations:3/manual_time");

}  // namespace
