// Converting a table: 1,000,000 records whose three fields change type (a
// text of digits becomes a long integer, an integer a double, a date a
// text) carried by the table converter into a table of the new description
// through the batch load of its description, against SQLite running INSERT ... SELECT with
// casts into a new table. Only the conversion is timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/guests_database.h"
#include "bench/support/noise_values.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/bindata/table_convertor.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "descriptions/schema/schema_def.h"

namespace {

const int32_t kRecords = bench::RecordCount("KALO_CONVERT_RECORDS", 1000000);

// GUESTS: ID, A (text of 10), B (integer), C (date); NEWGUEST: ID and the
// same names as a long integer, a double and a text of 10.
class Database : public bench::GuestsDatabase {
 public:
  explicit Database(const std::string& root)
      : GuestsDatabase(root, [](TSchemaDef* d, TSubSchema* guests) {
          const auto field = [d](const char* name, DataType type, int len) {
            return dbtest::AddSchemaField(d, new tpSchemaField(d), name, "", type, len);
          };
          tpSchemaField* id = field("ID", indLongInt, 11);
          dbtest::Use(guests, id, kSfMain | kSfUnique);
          dbtest::Use(guests, field("A", indASCII, 10), kSfData);
          dbtest::Use(guests, field("B", indInteger, 6), kSfData);
          dbtest::Use(guests, field("C", indDate, 10), kSfData);
          TSubSchema* target = dbtest::AddTable(d, "NEWGUEST", "", kSubKindEngine);
          dbtest::Use(target, id, kSfMain | kSfUnique);
          dbtest::Use(target, field("A_LONG", indLongInt, 11), kSfData, "A");
          dbtest::Use(target, field("B_DOUBLE", indDouble, 12), kSfData, "B");
          dbtest::Use(target, field("C_TEXT", indASCII, 10), kSfData, "C");
          target->PutModeOpen(7);
          if (CreateTable(true, target) != 0) std::abort();
        }) {}
  tTabSelect* Target() { return dynamic_cast<tTabSelect*>(db->GetSubNotVirtTable("NEWGUEST")); }
};

struct Filler {
  int32_t next = 0;
};

// ID, "<number>", number mod 30000, a date.
bool NextGuest(char* row, uint16_t, void* data) {
  auto* f = static_cast<Filler*>(data);
  if (f->next >= kRecords) return false;
  const int32_t id = ++f->next;
  std::memcpy(row, &id, 4);
  const std::string text = std::to_string(id % 100000000);
  std::memset(row + 4, 0, 11);
  std::memcpy(row + 4, text.data(), text.size());
  const int16_t b = static_cast<int16_t>(id % 30000);
  std::memcpy(row + 15, &b, 2);
  const uint16_t date = static_cast<uint16_t>(40000 + id % 3000);
  std::memcpy(row + 17, &date, 2);
  return true;
}

void BM_ConvertTable(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database d(bench::EmptyFolder("table-convert"));
      Filler filler;
      if (LoadRecordsPrimEx(d.db, d.db->Schema()->FindSubSchemaAddr("GUESTS"), kRecords, &NextGuest, &filler, false,
                            0) != 0)
        std::abort();
      state.ResumeTiming();
      tTableConvertor conv(d.Guests(), d.Target(), "", nullptr, false);
      conv.LoadMode = true;
      int32_t written = 0;
      if (conv.ConvertTable(written, 1, 0, true) != kRecords || written != kRecords) std::abort();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteInsertSelect(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::EmptyFolder("table-convert-sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open((root + "/guests.db").c_str(), &db) != SQLITE_OK) std::abort();
    bench::SqlExec(db, "CREATE TABLE guests (id INTEGER PRIMARY KEY, a TEXT, b INTEGER, c INTEGER)");
    sqlite3_stmt* insert = bench::SqlPrepare(db, "INSERT INTO guests VALUES (?, ?, ?, ?)");
    bench::SqlExec(db, "BEGIN");
    for (int32_t id = 1; id <= kRecords; ++id) {
      const std::string text = std::to_string(id % 100000000);
      sqlite3_bind_int(insert, 1, id);
      sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, id % 30000);
      sqlite3_bind_int(insert, 4, 40000 + id % 3000);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(db, "COMMIT");
    bench::SqlExec(db, "CREATE TABLE newguest (id INTEGER PRIMARY KEY, a INTEGER, b REAL, c TEXT)");
    state.ResumeTiming();
    bench::SqlExec(db,
         "INSERT INTO newguest SELECT id, CAST(a AS INTEGER), CAST(b AS REAL), CAST(c AS TEXT) FROM guests");
    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_ConvertTable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsertSelect)->Iterations(1)->Unit(benchmark::kMillisecond);

KALO_RATIO("table_convert_vs_sqlite_insert_select", "BM_ConvertTable/iterations:1",
           "BM_SqliteInsertSelect/iterations:1");

}  // namespace
