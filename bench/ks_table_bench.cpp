// Table objects over an engine table against SQLite on the same rows:
// 1,000,000 records of 100 bytes (ID, NAME of 20, ADDR of 65, SUM, CODE).
// - a walk of a table object with sequential ItemGet against SQLite reading
//   the rows by rowid in order;
// - 10,000 random positions read through the read-ahead view against
//   SQLite's rows by random rowid;
// - 100,000 equality selections on the indexed NAME (each made the selection
//   of a table object) against SQLite's indexed lookup;
// - 100,000 GetFromKey reads by the unique ID, half of them repeated (the key
//   cache), against SQLite's primary-key lookup.
// KALO_KSTABLE_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"

namespace {

// Measures five-column guest rows read and selected through table objects, and the same work done
// by SQLite. One World, built at first use, loads both sides from the same formulas, so row i has
// equal values in each. A benchmark takes a table object from World::Table or a statement from
// Prepare, draws its random keys before the timed loop, and releases what it took at the end. The
// two sides of a pair pass the same seed to RandomIds and so ask for the same keys in the same
// order.
const int kRecords = bench::RecordCount("KALO_KSTABLE_RECORDS", 1000000);
constexpr int kRandomReads = 10000;
constexpr int kLookups = 100000;

std::string Padded(const std::string& s, size_t n) {
  std::string out = s;
  // Shorter text is filled with spaces and longer text is cut: "Guest 7" becomes 7 characters and
  // 13 spaces.
  out.resize(n, ' ');
  return out;
}
std::string NameOf(int i) { return Padded("Guest " + std::to_string(i), 20); }
std::string AddrOf(int i) { return Padded("Street " + std::to_string(i % 977) + ", room " + std::to_string(i), 65); }

// The same count, seed and flag give the same list within a run, which keeps a pair of benchmarks
// comparable. Ids lie in 1 to kRecords, both ends included.
std::vector<int> RandomIds(int count, int seed, bool halfRepeated) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> pick(1, kRecords);
  std::vector<int> ids(count);
  // With halfRepeated each odd position copies the one before it, giving a, a, b, b. Position 0 is
  // even, so ids[-1] is not read.
  for (int i = 0; i < count; ++i) ids[i] = halfRepeated && i % 2 == 1 ? ids[i - 1] : pick(gen);
  return ids;
}

tpSchemaField* AddField(TSchemaDef* d, const char* name, DataType type, uint16_t size) {
  auto* f = new tpSchemaField(d);
  f->PutFieldName(name);
  f->PutFieldType(type);
  f->PutFieldSize(size);
  if (type == indASCII) f->PutCharLength(size);
  d->AddSchemaField(f);
  return f;
}

// Both sides, made once.
struct World {
  std::string root = bench::WorkFolder("kstable");
  tKsContextRef context = nullptr;
  tDBMaster* master = nullptr;
  TSubd* db = nullptr;
  sqlite3* sql = nullptr;

  World() {
    // The folder must exist before CreateTable, since the schema's database path points to it.
    std::filesystem::create_directories(root + "/db");
    context = bench::StartApiContext(root, kKsModeTransactions);
    master = new tDBMaster();
    PDBApp = master;
    ResetTransMan();
    auto* d = new TSchemaDef;
    d->PutDataBaseName("BENCH");
    d->PutDataBasePath(root + "/db");
    TSubSchema* t = nullptr;
    CreateSubSchema(t, d, "GUESTS", "", "");
    t->PutSubSchemaKind(kSubKindEngine);
    t->PutModeOpen(3);
    tpSubSchemaField* sf = nullptr;
    CreateSubSchemaField(sf, t, AddField(d, "ID", indLongInt, 11), kSfMain | kSfUnique, "", "");
    CreateSubSchemaField(sf, t, AddField(d, "NAME", indASCII, 20), kSfKey, "", "");
    CreateSubSchemaField(sf, t, AddField(d, "ADDR", indASCII, 65), kSfData, "", "");
    CreateSubSchemaField(sf, t, AddField(d, "SUM", indLongInt, 11), kSfData, "", "");
    CreateSubSchemaField(sf, t, AddField(d, "CODE", indLongInt, 11), kSfData, "", "");
    if (CreateTable(true, t) != 0) std::abort();
    int next = 0;
    // Writes one record per call and returns 1, or returns 0 once kRecords have been given. next
    // is raised before use, so IDs start at 1.
    auto fill = [&next](char* rec) -> int32_t {
      if (next >= kRecords) return 0;
      ++next;
      // The first three bytes are left untouched. From p on, ID takes bytes 0 to 3, NAME 4 to 23,
      // ADDR 25 to 89, SUM 91 to 94 and CODE 95 to 98. Each text is followed by one extra byte, a
      // space at 24 and at 90. Changing a field's size in the schema means moving these offsets
      // too.
      char* p = rec + 3;
      std::memcpy(p, &next, 4);
      std::memcpy(p + 4, NameOf(next).data(), 20);
      p[24] = ' ';
      std::memcpy(p + 25, AddrOf(next).data(), 65);
      p[90] = ' ';
      // Must match the values bound for SQLite below: record 12345 gets sum 345 and code 4.
      const int32_t sum = next % 1000, code = next % 7;
      std::memcpy(p + 91, &sum, 4);
      std::memcpy(p + 95, &code, 4);
      return 1;
    };
    // A lambda without captures converts to a plain function pointer, so fill itself travels as
    // the data pointer. It is a local and has to stay alive until ksLoadRecords returns.
    auto method = tAddFunc::FromFunctionPointer(
        [](void* data, char* rec) { return (*static_cast<decltype(fill)*>(data))(rec); }, &fill);
    if (ksLoadRecords(SubSchFullName(true, t), "", "", kLoadBuildIndexes, method, kRecords) < 0) std::abort();
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();

    // A database left by an earlier run would already hold the guests table, and CREATE TABLE
    // would fail.
    std::filesystem::remove(root + "/guests.db");
    if (sqlite3_open((root + "/guests.db").c_str(), &sql) != SQLITE_OK) std::abort();
    Exec("PRAGMA journal_mode=WAL");
    Exec("CREATE TABLE guests (id INTEGER PRIMARY KEY, name TEXT, addr TEXT, sum INTEGER, code INTEGER)");
    // One transaction for all rows; otherwise SQLite would commit every insert separately.
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(sql, "INSERT INTO guests VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 1; i <= kRecords; ++i) {
      const std::string name = NameOf(i), addr = AddrOf(i);
      sqlite3_bind_int(insert, 1, i);
      // The length counts the padding spaces, so they are stored and later lookups must bind the
      // padded name. SQLITE_TRANSIENT makes SQLite copy the text, which is gone after this turn of
      // the loop.
      sqlite3_bind_text(insert, 2, name.c_str(), 20, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, addr.c_str(), 65, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 4, i % 1000);
      sqlite3_bind_int(insert, 5, i % 7);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
    // Built once over the finished table instead of being updated at every insert.
    Exec("CREATE INDEX guests_name ON guests (name)");
  }
  void Exec(const char* sqlText) {
    bench::SqlExec(sql, sqlText);
  }
  // The walk and the random reads ask for the view, the selections and key reads for the plain
  // table. The caller releases the result with FreeObject.
  tTabSelect* Table(bool view) {
    auto* h = dynamic_cast<TKsHandler*>(db->SubSchemaOpen("GUESTS"));
    return dynamic_cast<tTabSelect*>(view ? h->GetTable() : h->GetNotVirtTable());
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// Calling TheWorld here means the tables are filled before the caller's timed loop. The caller
// finalizes the statement.
sqlite3_stmt* Prepare(const char* text) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(TheWorld().sql, text, -1, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

// Asks for all five columns, because SQLite hands over a column's value only on request.
void ReadRow(sqlite3_stmt* st, benchmark::State&) {
  benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
  benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
  benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
  benchmark::DoNotOptimize(sqlite3_column_int(st, 3));
  benchmark::DoNotOptimize(sqlite3_column_int(st, 4));
}

void BM_TableWalk(benchmark::State& state) {
  tTabSelect* t = TheWorld().Table(true);
  for (auto _ : state) {
    const int32_t n = t->tItemNum();
    // Positions count from 1, so the last one is n itself.
    for (int32_t pos = 1; pos <= n; ++pos) {
      t->ItemGet(pos);
      benchmark::DoNotOptimize(t->Buffer()[0]);
    }
  }
  FreeObject(t);
}
BENCHMARK(BM_TableWalk)->Unit(benchmark::kMillisecond);

void BM_SqliteWalk(benchmark::State& state) {
  sqlite3_stmt* st = Prepare("SELECT id, name, addr, sum, code FROM guests ORDER BY rowid");
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) ReadRow(st, state);
    // Takes the finished statement back to its start, so the next iteration walks the whole table
    // again.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond);
KALO_RATIO("walk", "BM_TableWalk", "BM_SqliteWalk");

void BM_TableRandom(benchmark::State& state) {
  tTabSelect* t = TheWorld().Table(true);
  const std::vector<int> positions = RandomIds(kRandomReads, 1, false);
  for (auto _ : state) {
    for (int pos : positions) {
      t->ItemGet(pos);
      benchmark::DoNotOptimize(t->Buffer()[0]);
    }
  }
  FreeObject(t);
}
BENCHMARK(BM_TableRandom)->Unit(benchmark::kMillisecond);

// Reads the whole row that `column` = each of `ids` names.
void SqliteRowsBy(benchmark::State& state, const char* column, const std::vector<int>& ids) {
  // A parameter can stand for a value but not for a column name, so the column is joined into the
  // text; the callers pass fixed names.
  const std::string sql =
      std::string("SELECT id, name, addr, sum, code FROM guests WHERE ") + column + " = ?";
  sqlite3_stmt* st = Prepare(sql.c_str());
  for (auto _ : state) {
    for (int id : ids) {
      sqlite3_bind_int(st, 1, id);
      // One step is enough: id is the INTEGER PRIMARY KEY and thus the rowid itself, so at most
      // one row matches. The reset must follow before the next bind, which SQLite refuses on a
      // statement still in progress.
      if (sqlite3_step(st) == SQLITE_ROW) ReadRow(st, state);
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
}

void BM_SqliteRandom(benchmark::State& state) {
  SqliteRowsBy(state, "rowid", RandomIds(kRandomReads, 1, false));
}
BENCHMARK(BM_SqliteRandom)->Unit(benchmark::kMillisecond);
KALO_RATIO("random", "BM_TableRandom", "BM_SqliteRandom");

void BM_TableSelect(benchmark::State& state) {
  tTabSelect* t = TheWorld().Table(false);
  const std::vector<int> ids = RandomIds(kLookups, 2, false);
  for (auto _ : state) {
    for (int id : ids) {
      // The records of the name become the selection: searched over the
      // whole table and added to an empty selection.
      tKsResult empty = nullptr;
      GetEmptyBCB(t->TableHandle(), empty);
      // Without this, opOr would add each name to the records already selected, and the counts
      // would grow from turn to turn.
      t->ChangeResetClearBCB(empty);
      const std::string name = NameOf(id) + '\0';
      t->KeySelect(opOr, ftEqual, "NAME", name.c_str());
      benchmark::DoNotOptimize(t->tItemNum());
    }
  }
  FreeObject(t);
}
BENCHMARK(BM_TableSelect)->Unit(benchmark::kMillisecond);

void BM_SqliteSelect(benchmark::State& state) {
  sqlite3_stmt* st = Prepare("SELECT rowid FROM guests WHERE name = ?");
  const std::vector<int> ids = RandomIds(kLookups, 2, false);
  for (auto _ : state) {
    for (int id : ids) {
      const std::string name = NameOf(id);
      sqlite3_bind_text(st, 1, name.c_str(), 20, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteSelect)->Unit(benchmark::kMillisecond);
KALO_RATIO("select", "BM_TableSelect", "BM_SqliteSelect");

void BM_TableGetFromKey(benchmark::State& state) {
  tTabSelect* t = TheWorld().Table(false);
  // 50,000 drawn ids, each asked twice in a row, so the second request can be met by the key
  // cache.
  const std::vector<int> ids = RandomIds(kLookups, 3, true);
  for (auto _ : state) {
    for (int id : ids) benchmark::DoNotOptimize(t->GetFromKey(1, &id));
  }
  FreeObject(t);
}
BENCHMARK(BM_TableGetFromKey)->Unit(benchmark::kMillisecond);

void BM_SqliteGetByKey(benchmark::State& state) {
  SqliteRowsBy(state, "id", RandomIds(kLookups, 3, true));
}
BENCHMARK(BM_SqliteGetByKey)->Unit(benchmark::kMillisecond);
// No fixed iteration count is set in this file, so the names carry no suffix.
KALO_RATIO("get_from_key", "BM_TableGetFromKey", "BM_SqliteGetByKey");

}  // namespace
