// The look-up list of the meaning edit filled for typed prefixes (the exact
// pass, then the masked one, at most 20 lines and the "more" line) over a
// dictionary of 100,000 names in an engine table, against SQLite running
// the same prefix query with LIMIT 21 on the same rows with an index on the
// name. 1,000 different prefixes, from short (many matches) to long (few).
// KALO_LOOKUP_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/forms/input/meaning_lookup.h"

namespace {

const int kRecords = bench::RecordCount("KALO_LOOKUP_RECORDS", 100000);
constexpr int kPrefixes = 1000;

// Names sort as their numbers: "Name 000123".
std::string NameOf(int i) {
  std::string digits = std::to_string(i);
  return "Name " + std::string(6 - digits.size(), '0') + digits;
}

// The i-th typed prefix: 2 to 6 digits of a number spread over the table.
std::string PrefixOf(int i) {
  const std::string name = NameOf(1 + (i * 7919) % kRecords);
  return name.substr(0, 5 + 2 + i % 5);
}

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "DICT", "", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfKey | kSfIsMean | kSfData);
}

struct World {
  EngineConnection db{Describe};
  sqlite3* sql = nullptr;
  TMeaningSearch* search = nullptr;

  World() {
    TSubSchema* t = db.Connection()->DBMS()->Schema()->FindSubSchemaAddr("DICT");
    bench::LoadTable(t, kRecords, [](int i, const std::vector<char*>& at) {
      const int32_t id = i + 1;
      std::memcpy(at[0], &id, 4);
      const std::string name = NameOf(id);
      std::memcpy(at[1], name.data(), name.size());
    });
    search = new TMeaningSearch(db.Connection(), "DICT", "ID", "NAME");
    search->MultiWord = false;

    const std::string file = db.Root() + "/dict.db";
    if (sqlite3_open(file.c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "CREATE TABLE dict (id INTEGER PRIMARY KEY, name TEXT)");
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO dict VALUES (?,?)");
    for (int id = 1; id <= kRecords; ++id) {
      const std::string name = NameOf(id);
      sqlite3_bind_int(insert, 1, id);
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "CREATE INDEX dict_name ON dict (name)");
    bench::SqlExec(sql, "COMMIT");
  }
  ~World() {
    delete search;
    sqlite3_close(sql);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_MeaningLookup(benchmark::State& state) {
  TMeaningSearch* search = TheWorld().search;
  int i = 0, lines = 0;
  for (auto _ : state) {
    const TMeaningLines filled = search->Fill(PrefixOf(i++ % kPrefixes));
    lines += static_cast<int>(filled.Lines.size());
  }
  state.counters["lines"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MeaningLookup)->Iterations(kPrefixes)->Unit(benchmark::kMicrosecond);

// The same prefix through the name's index: name >= prefix and below the
// prefix with its last character raised.
void BM_SqlitePrefix(benchmark::State& state) {
  World& world = TheWorld();
  sqlite3_stmt* st = bench::SqlPrepare(
      world.sql, "SELECT id, name FROM dict WHERE name >= ?1 AND name < ?2 ORDER BY name LIMIT 21");
  int i = 0, lines = 0;
  for (auto _ : state) {
    const std::string low = PrefixOf(i++ % kPrefixes);
    std::string high = low;
    ++high.back();
    sqlite3_bind_text(st, 1, low.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, high.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      ++lines;
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["lines"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SqlitePrefix)->Iterations(kPrefixes)->Unit(benchmark::kMicrosecond);
KALO_RATIO("meaning_lookup", "BM_MeaningLookup/iterations:1000", "BM_SqlitePrefix/iterations:1000");

}  // namespace
