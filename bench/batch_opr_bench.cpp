// Batch operations of the data layer: 1,000,000 records of 100 bytes added
// through a batch add whose listener sets one field of every record, against
// SQLite inserting the same rows in one transaction; then every record
// modified through UpdateRecords, against SQLite updating them in one
// statement. Only the add / insert and the modify / update are timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/guests_database.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/bus/bus.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/tab_select.h"

namespace {

const int32_t kRecords = bench::RecordCount("KALO_BATCH_RECORDS", 1000000);
// 4 + 48 + 48 bytes.
constexpr uint16_t kText = 47;

// A database with table GUESTS: ID (long, main, unique), NAME, NOTE.
class Database : public bench::GuestsDatabase {
 public:
  explicit Database(const std::string& root)
      : GuestsDatabase(root, [](TSchemaDef* d, TSubSchema* guests) {
          tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
          tpSchemaField* name = dbtest::AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, kText);
          tpSchemaField* note = dbtest::AddSchemaField(d, new tpSchemaField(d), "NOTE", "", indASCII, kText);
          dbtest::Use(guests, id, kSfMain | kSfUnique);
          dbtest::Use(guests, name, kSfData);
          dbtest::Use(guests, note, kSfData);
        }) {}
};

struct Numberer {
  int32_t next = 0;
  int16_t field = 0;
  void OnRecord(TComEvent& event) {
    auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
    ++next;
    data->Record->SetField(field, &next);
  }
};

void AddAll(Database& d) {
  tTabSelect* guests = d.Guests();
  Numberer numberer{0, guests->Record()->FieldFromName("ID")};
  tBatchAddPtr batch = CreateBatchAdd(guests);
  InstallEventHandler(batch.get(), kEvBatchRecordFilled, TComEventHandler::Bind<&Numberer::OnRecord>(&numberer));
  batch->AppendRecords(kRecords, nullptr);
}

void BM_BatchAdd(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database d(bench::WorkFolder("batch-add"));
      state.ResumeTiming();
      AddAll(d);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

struct Note {
  uint16_t offset;
};
bool Checkout(int32_t, char* row, void* data) {
  std::memcpy(row + static_cast<Note*>(data)->offset, "Checked out", 11);
  return true;
}

void BM_UpdateRecords(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database d(bench::WorkFolder("batch-modify"));
      AddAll(d);
      tTabSelect* guests = d.Guests();
      tIARecord* r = guests->Record();
      Note note{static_cast<uint16_t>(r->FieldLen(r->FieldFromName("ID")) + r->FieldLen(r->FieldFromName("NAME")))};
      state.ResumeTiming();
      UpdateRecords(guests, &Checkout, &note);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

sqlite3* SqliteGuests(const std::string& root) {
  std::filesystem::create_directories(root);
  sqlite3* db = nullptr;
  if (sqlite3_open((root + "/guests.db").c_str(), &db) != SQLITE_OK) std::abort();
  bench::SqlExec(db, "CREATE TABLE guests (id INTEGER, name TEXT, note TEXT)");
  bench::SqlExec(db, "CREATE UNIQUE INDEX guests_id ON guests (id)");
  return db;
}

void SqliteInsert(sqlite3* db) {
  const std::string blank(kText, ' ');
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO guests VALUES (?, ?, ?)", -1, &insert, nullptr);
  bench::SqlExec(db, "BEGIN");
  for (int32_t i = 1; i <= kRecords; ++i) {
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_text(insert, 2, blank.data(), static_cast<int>(blank.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, blank.data(), static_cast<int>(blank.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  bench::SqlExec(db, "COMMIT");
}

void BM_SqliteInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::WorkFolder("batch-sqlite-insert");
    sqlite3* db = SqliteGuests(root);
    state.ResumeTiming();
    SqliteInsert(db);
    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteUpdate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::WorkFolder("batch-sqlite-update");
    sqlite3* db = SqliteGuests(root);
    SqliteInsert(db);
    state.ResumeTiming();
    bench::SqlExec(db, "UPDATE guests SET note = 'Checked out'");
    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_BatchAdd)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

KALO_RATIO("batch_add_vs_sqlite_insert", "BM_BatchAdd/iterations:1", "BM_SqliteInsert/iterations:1");
KALO_RATIO("update_records_vs_sqlite_update", "BM_UpdateRecords/iterations:1", "BM_SqliteUpdate/iterations:1");

}  // namespace
