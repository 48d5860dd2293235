// Several stations writing one database at once, each a real process:
// - 4x4: four stations, each writing its own table of one database, against
//   four processes writing four tables of one SQLite database;
// - 1x1: one station against one SQLite writer.
// Every station commits kTransactions transactions of 100 records of about
// 200 bytes (ID, a unique NAME, a NOTE of 170, SUM) through ksRecordUpdate
// between ksStartTransaction and ksFinishTransaction; every SQLite writer
// commits as many transactions (BEGIN IMMEDIATE, 100 INSERTs, COMMIT) into a
// table with a UNIQUE name, in WAL mode with synchronous=FULL and a busy
// timeout. The time runs from the moment all processes are ready until the
// last one is done. Both write into the same folder of the disk.
//
// Durability on each side: a committed transaction survives a power loss on
// both, and both sync data and size (fdatasync), not file times. SQLite
// syncs its WAL once per commit (a checkpoint syncs the database now and
// then). The engine syncs per commit the journal's images (.KDR), its
// entries (.KDN), then the head that counts them (.KDN again); the
// transaction log is not synced for a transaction over one table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "engine/api/api_call.h"
#include "engine/ks.h"
#include "platform/rtl/coding.h"
#include "tests/support/child_process.h"

namespace {

const int kTransactions = bench::RecordCount("KALO_STATIONS_TRANSACTIONS", 100);
constexpr int kPerTransaction = 100;
constexpr int kNameLength = 20;
constexpr int kNoteLength = 170;

using bench::Field;

std::string TableName(int station) { return "T" + std::to_string(station); }

// On the disk, not in memory: the syncs are what is compared.
std::string Folder(const std::string& what) {
  return "/tmp/kalo-stations-bench-" + std::to_string(getpid()) + "-" + what;
}

std::string Name(int station, int i) {
  std::string name = "S" + std::to_string(station) + "-" + std::to_string(i);
  return name + std::string(kNameLength - name.size(), ' ');
}

std::string Note(int i) {
  std::string note = "Room " + std::to_string(100 + i % 400) + ", late arrival, two guests";
  return note + std::string(kNoteLength - note.size(), ' ');
}

// Runs `station` (its number) in `count` processes started together; the
// time from all being ready to all being done. A failing process stops the
// program.
template <class Station>
void RunStations(benchmark::State& state, int count, Station station) {
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int s = 0; s < count; ++s) {
    children.push_back(std::make_unique<ChildProcess>([&, s](ChildProcess& self) {
      return station(s, [&] {
        self.Ready();
        self.AwaitRelease();
        return true;
      });
    }));
  }
  for (auto& c : children) {
    if (!c->WaitReady()) std::abort();
  }
  state.ResumeTiming();
  for (auto& c : children) c->Release();
  for (auto& c : children) {
    if (c->Join(600000) != 0) std::abort();
  }
  state.PauseTiming();
}

// Our side: tables T0.. of the database in `root`, each with ID
// (surrogate), NAME (unique), NOTE and SUM.
void CreateTables(const std::string& root, int count) {
  tKsContextRef context = bench::StartApiContext(root, kKsModeTransactions);
  for (int s = 0; s < count; ++s) {
    tElementArray elems = {Field("ID", 4, 8, 3), Field("NAME", kNameLength, 0, 2),
                           Field("NOTE", kNoteLength, 0, 0), Field("SUM", 4, 7, 0)};
    tKsTable table = nullptr;
    if (ksTableCreate(root + "/" + TableName(s), elems, "DK", "RK", "WK", 0x1, table) != 0) {
      std::abort();
    }
    ksTableClose(table);
  }
  ksShut(context);
}

template <class Ready>
int EngineStation(const std::string& root, int s, Ready ready) {
  tKsContextRef context =
      bench::StartApiContext(root, kKsModeTransactions, "S" + std::to_string(s));
  tKsTable table = nullptr;
  if (ksTableOpen(root + "/" + TableName(s), "RK", "WK", 0x1, table) != 0) return 1;
  if (!ready()) return 2;
  int i = 0;
  for (int k = 0; k < kTransactions; ++k) {
    tHandleAr tables{table};
    tKsTrans trans = nullptr;
    if (ksStartTransaction(tables, trans) != 0) return 3;
    for (int j = 0; j < kPerTransaction; ++j, ++i) {
      std::string rec;
      PutFixed24(&rec, 0);
      PutFixed32(&rec, 0);
      rec += Name(s, i) + Note(i);
      PutFixed32(&rec, static_cast<uint32_t>(i));
      if (ksRecordUpdate(table, rec.data()) < 0) return 4;
    }
    if (ksFinishTransaction(trans, true) != 0) return 5;
  }
  ksTableClose(table);
  ksShut(context);
  return 0;
}

void EngineStations(benchmark::State& state, int count) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = Folder(std::to_string(count));
    std::filesystem::create_directories(root);
    CreateTables(root, count);
    RunStations(state, count, [&](int s, auto ready) { return EngineStation(root, s, ready); });
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
}

// SQLite's side: tables t0.. of one database in `root`.
std::string SqlitePath(const std::string& root) { return root + "/stations.db"; }

sqlite3* OpenSqlite(const std::string& root) {
  sqlite3* db = nullptr;
  if (sqlite3_open(SqlitePath(root).c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_busy_timeout(db, 600000);
  bench::SqlExec(db, "PRAGMA journal_mode=WAL");
  bench::SqlExec(db, "PRAGMA synchronous=FULL");
  return db;
}

template <class Ready>
int SqliteStation(const std::string& root, int s, Ready ready) {
  sqlite3* db = OpenSqlite(root);
  const std::string insert =
      "INSERT INTO t" + std::to_string(s) + " (name, note, sum) VALUES (?, ?, ?)";
  sqlite3_stmt* stmt = bench::SqlPrepare(db, insert.c_str());
  if (!ready()) return 2;
  int i = 0;
  for (int k = 0; k < kTransactions; ++k) {
    bench::SqlExec(db, "BEGIN IMMEDIATE");
    for (int j = 0; j < kPerTransaction; ++j, ++i) {
      const std::string name = Name(s, i), note = Note(i);
      sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 2, note.data(), static_cast<int>(note.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(stmt, 3, i);
      if (sqlite3_step(stmt) != SQLITE_DONE) return 4;
      sqlite3_reset(stmt);
    }
    bench::SqlExec(db, "COMMIT");
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return 0;
}

void SqliteStations(benchmark::State& state, int count) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = Folder("sqlite-" + std::to_string(count));
    std::filesystem::create_directories(root);
    sqlite3* db = OpenSqlite(root);
    for (int s = 0; s < count; ++s) {
      const std::string create = "CREATE TABLE t" + std::to_string(s) +
                                 " (id INTEGER PRIMARY KEY, name TEXT UNIQUE, note TEXT, sum "
                                 "INTEGER)";
      bench::SqlExec(db, create.c_str());
    }
    sqlite3_close(db);
    RunStations(state, count, [&](int s, auto ready) { return SqliteStation(root, s, ready); });
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
}

void BM_Stations4x4(benchmark::State& state) { EngineStations(state, 4); }
void BM_SqliteWal4x4(benchmark::State& state) { SqliteStations(state, 4); }
void BM_Stations1x1(benchmark::State& state) { EngineStations(state, 1); }
void BM_SqliteWal1x1(benchmark::State& state) { SqliteStations(state, 1); }

}  // namespace

BENCHMARK(BM_Stations4x4)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWal4x4)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stations1x1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWal1x1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
KALO_RATIO("stations_4x4_vs_sqlite_wal", "BM_Stations4x4/iterations:1/real_time",
           "BM_SqliteWal4x4/iterations:1/real_time");
KALO_RATIO("stations_1x1_vs_sqlite_wal", "BM_Stations1x1/iterations:1/real_time",
           "BM_SqliteWal1x1/iterations:1/real_time");
