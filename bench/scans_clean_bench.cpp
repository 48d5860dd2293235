// The scans cleaner removing the older half of 40,000 registration scans
// (5,000 bytes each, about 200 MB) and packing the table, as the service
// menu runs it, against SQLite deleting the same rows of a table with the
// same blobs and running VACUUM; each works on a fresh copy of its data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/service/scans_cleaner.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "platform/os/wall_clock.h"
#include "platform/widgets/forms.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kScans = 40000;
constexpr int kOld = 20000;  // the first ones, changed before the cutoff
constexpr int kScanBytes = 5000;

void DescribeScans(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  ksttest::AddScansCleanerDemoFields(d);
}

// Bytes that no packer makes smaller, different for each scan.
std::string ScanBytes(int Key) {
  std::string b(kScanBytes, '\0');
  uint32_t x = 2654435761u * uint32_t(Key + 1);
  for (char& ch : b) ch = char((x = x * 1103515245u + 12345u) >> 24);
  return b;
}

const TDateTime kOldDay = testsupport::Day(2023, 3, 1);
const TDateTime kNewDay = testsupport::Day(2025, 9, 1);
const TDateTime kCutoff = testsupport::Day(2024, 6, 1);

// Noon of the day as the wall clock counts, so no time zone moves it.
int64_t NoonNs(TDateTime Day) {
  constexpr double kUnixEpochDay = 25569;  // 1970-01-01
  return int64_t(std::llround((Day + 0.5 - kUnixEpochDay) * 86400)) * 1000000000LL;
}

void BM_CleanOldScans(benchmark::State& state) {
  StartWidgets();
  for (auto _ : state) {
    state.PauseTiming();
    {
      os::ManualWallClock clock(NoonNs(kOldDay));
      clock.permitted = true;
      os::ScopedWallClock fixed(&clock);
      EngineConnection db{DescribeScans};
      TMeridDB_Connection* c = db.Connection();
      {
        // The data layer stamps each scan's change date from the clock.
        Owned<TMeridDB_Table> scans(c->OpenDataSet("REG_FILE", true));
        for (int key = 1; key <= kScans; ++key) {
          if (key == kOld + 1) clock.Set(NoonNs(kNewDay));
          scans->Append();
          scans->FieldByName("КодФайла")->SetAsInteger(key);
          scans->FieldByName("КодРегистр")->SetAsInteger(1 + key / 12);
          scans->FieldByName("Binary")->SetAsString(ScanBytes(key));
          scans->Post();
        }
      }
      const int64_t before = GetTableFilesSize(c, kScansTable);
      state.ResumeTiming();
      CleanOldScans(c, kScansTable, kCutoff);
      state.PauseTiming();
      Owned<TMeridDB_Table> scans(c->OpenDataSet("REG_FILE", true));
      if (scans->RecordCount() != kScans - kOld) state.SkipWithError("old scans remain");
      if (GetTableFilesSize(c, kScansTable) > before * 6 / 10)
        state.SkipWithError("the volumes did not shrink");
    }
    state.ResumeTiming();
  }
}

void BM_SQLiteDeleteAndVacuum(benchmark::State& state) {
  TempDir dir;
  const std::string source = dir / "scans.db";
  {
    sqlite3* db = nullptr;
    if (sqlite3_open(source.c_str(), &db) != SQLITE_OK) std::abort();
    bench::SqlExec(db,
                   "CREATE TABLE reg_file(id INTEGER PRIMARY KEY, registration INT, changed REAL, "
                   "data BLOB);"
                   "BEGIN");
    sqlite3_stmt* add = bench::SqlPrepare(db, "INSERT INTO reg_file VALUES(?,?,?,?)");
    for (int key = 1; key <= kScans; ++key) {
      const std::string bytes = ScanBytes(key);
      sqlite3_bind_int(add, 1, key);
      sqlite3_bind_int(add, 2, 1 + key / 12);
      sqlite3_bind_double(add, 3, key <= kOld ? kOldDay : kNewDay);
      sqlite3_bind_blob(add, 4, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(add) != SQLITE_DONE) std::abort();
      sqlite3_reset(add);
    }
    sqlite3_finalize(add);
    bench::SqlExec(db, "COMMIT");
    sqlite3_close(db);
  }
  for (auto _ : state) {
    state.PauseTiming();
    const std::string copy = dir / "copy.db";
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    const auto before = std::filesystem::file_size(copy);
    sqlite3* db = nullptr;
    if (sqlite3_open(copy.c_str(), &db) != SQLITE_OK) std::abort();
    const std::string remove =
        "DELETE FROM reg_file WHERE changed < " + std::to_string(kCutoff) + ";";
    state.ResumeTiming();
    bench::SqlExec(db, remove.c_str());
    bench::SqlExec(db, "VACUUM");
    state.PauseTiming();
    sqlite3_close(db);
    if (std::filesystem::file_size(copy) > before * 6 / 10)
      state.SkipWithError("the file did not shrink");
    std::filesystem::remove(copy);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_CleanOldScans)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLiteDeleteAndVacuum)->Unit(benchmark::kMillisecond)->Iterations(1);
KALO_RATIO("scans_clean_vs_sqlite", "BM_CleanOldScans/iterations:1",
           "BM_SQLiteDeleteAndVacuum/iterations:1");

}  // namespace
