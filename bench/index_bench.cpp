// Random equality seeks on an index of 1,000,000 records: ours through the
// index data stream, against the same seeks on an indexed SQLite table
// ("SELECT rowid FROM t WHERE k = ?", answered from the index alone), in one
// run. Warm: one stream (one connection) serves all seeks, so each side keeps
// what it has read. Cold: each side forgets its own cache before every seek —
// a new stream, which reads the reference array again, against
// sqlite3_db_release_memory — while the files stay in the system's cache.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/table_manager.h"
#include "tests/engine/tables/index_files.h"

namespace {

constexpr int32_t kRecords = 1'000'000;
constexpr int kSeeks = 100'000;

// Key k * 7 for record numbers shuffled over the keys.
struct Data {
  std::vector<int32_t> probes;
  std::vector<IndexEntry> entries;
  Data() {
    std::mt19937 rng(11);
    std::vector<uint32_t> numbers(kRecords);
    for (int32_t i = 0; i < kRecords; ++i) numbers[static_cast<size_t>(i)] = i + 1u;
    std::shuffle(numbers.begin(), numbers.end(), rng);
    for (int32_t i = 0; i < kRecords; ++i) {
      entries.push_back({Int32Key(i * 7), numbers[static_cast<size_t>(i)]});
    }
    std::uniform_int_distribution<int32_t> pick(0, kRecords - 1);
    for (int i = 0; i < kSeeks; ++i) probes.push_back(pick(rng) * 7);
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

std::string Root() { return std::filesystem::temp_directory_path() / "kalo-index-bench"; }

// An engine context with table T: one signed 32-bit key over the records.
struct Engine {
  Owned<tContextTM> context{new tContextTM};
  tTabHandle handle = nullptr;
  Engine() {
    std::filesystem::remove_all(Root());
    std::filesystem::create_directories(Root());
    context->IOManager().SetParam(800, 5, 3, 32, Root() + "/temp", "BENCH");
    SetKsThreadContext(context.get());
    if (context->IOManager().Activate() != 0) std::abort();
    ELEMENT e{};
    e.Size = 4;
    e.Type = 7;
    e.Flags = 1;
    e.Name[0] = 'K';
    const std::string path = Root() + "/T";
    if (amTableCreate(path, "DK", "", handle, &e, 1, kOpenShared, "") != 0) std::abort();
    const int32_t recLength = (*handle)->RecordLength();
    amTableClose(handle);
    PutIndexedParts(path, kRecords, recLength, "DK", 1,
                    {IndexBlock(TheData().entries, 4, PageByteOf("DK", 1))});
    if (amTableOpen(path, "", "", handle, kOpenShared | kOpenNoWrite) != 0) std::abort();
  }
  ~Engine() {
    amTableClose(handle);
    SetKsThreadContext(nullptr);
    context.reset();
    std::filesystem::remove_all(Root());
  }
  tTableIndex& Index() { return *(*handle)->Index(1); }
};

uint32_t Seek(tIndexDS& ds, int32_t probe) {
  const std::string key = Int32Key(probe);
  if (!ds.LabelSeek(key.data())) std::abort();
  ds.StartScan();
  return DecodeFixed32(static_cast<const char*>(ds.Cur()));
}

// Every probe once per iteration through `seek`.
template <class SeekOne>
void SeekAll(benchmark::State& state, SeekOne seek) {
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int32_t probe : TheData().probes) sum += seek(probe);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_IndexSeekWarm(benchmark::State& state) {
  Engine engine;
  tIndexDS ds(engine.Index(), kIdxNum32, false);
  SeekAll(state, [&](int32_t probe) { return Seek(ds, probe); });
}

void BM_IndexSeekCold(benchmark::State& state) {
  Engine engine;
  SeekAll(state, [&](int32_t probe) {
    tIndexDS ds(engine.Index(), kIdxNum32, false);
    return Seek(ds, probe);
  });
}

struct Sqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* seek = nullptr;
  Sqlite() {
    std::filesystem::create_directories(Root());
    const std::string name = Root() + "/t.db";
    std::filesystem::remove(name);
    sqlite3_open(name.c_str(), &db);
    Exec("CREATE TABLE t (k INTEGER)");
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (rowid, k) VALUES (?, ?)", -1, &insert, nullptr);
    for (const IndexEntry& e : TheData().entries) {
      sqlite3_bind_int64(insert, 1, e.number);
      sqlite3_bind_int64(insert, 2, static_cast<int32_t>(DecodeFixed32(e.key.data())));
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("CREATE INDEX tk ON t (k)");
    Exec("COMMIT");
    sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE k = ?", -1, &seek, nullptr);
  }
  ~Sqlite() {
    sqlite3_finalize(seek);
    sqlite3_close(db);
    std::filesystem::remove_all(Root());
  }
  void Exec(const char* sql) {
    bench::SqlExec(db, sql);
  }
  uint32_t Seek(int32_t probe) {
    sqlite3_bind_int64(seek, 1, probe);
    if (sqlite3_step(seek) != SQLITE_ROW) std::abort();
    const auto n = static_cast<uint32_t>(sqlite3_column_int64(seek, 0));
    sqlite3_reset(seek);
    return n;
  }
};

void BM_SqliteSeekWarm(benchmark::State& state) {
  Sqlite sql;
  SeekAll(state, [&](int32_t probe) { return sql.Seek(probe); });
}

void BM_SqliteSeekCold(benchmark::State& state) {
  Sqlite sql;
  SeekAll(state, [&](int32_t probe) {
    sqlite3_db_release_memory(sql.db);
    return sql.Seek(probe);
  });
}

}  // namespace

BENCHMARK(BM_IndexSeekWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSeekWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexSeekCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSeekCold)->Unit(benchmark::kMillisecond);
KALO_RATIO("engine_index_seek_warm_vs_sqlite", "BM_IndexSeekWarm", "BM_SqliteSeekWarm");
KALO_RATIO("engine_index_seek_cold_vs_sqlite", "BM_IndexSeekCold", "BM_SqliteSeekCold");
