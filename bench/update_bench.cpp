// A table update of 1,000,000 records of 100 bytes with 10 % of them
// changed in the journal: the engine merging the journal into a new
// permanent part (with its two unique indexes) and moving it into place,
// against SQLite's VACUUM of the same rows after the same changes. Only the
// update and the VACUUM are timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/coded_guests.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "engine/ks.h"
#include "platform/rtl/coding.h"

namespace {

// Builds the guest rows in an engine table and in an SQLite table, changes the note of every tenth
// row, then times the rewrite that follows. Fill lays out an engine record for both the bulk load,
// through Supplier, and the later updates, so a changed record differs from the loaded one only in
// its last field. Each benchmark makes its data in a work folder with the timer paused and removes
// it the same way. The ratio of the two benchmarks is registered at the end.
const int32_t kRecords = bench::RecordCount("KALO_UPDATE_RECORDS", 1000000);
// Every tenth record is changed.
constexpr int32_t kChangeStep = 10;
constexpr size_t kCode = bench::kGuestCode;
constexpr size_t kText = bench::kGuestText;

using bench::Padded;
const std::string& kNote = bench::GuestNote();
const std::string kChanged = Padded("Checked out", kText);

// The record of row i (0-based) after the number.
void Fill(char* record, int32_t i, const std::string& note) {
  // Bytes 0 to 2 hold the record number and are left to the caller. The fields follow in the order
  // given to ksTableCreate: ID at 3, CODE at 7, NAME at 7 + kCode, NOTE at 7 + kCode + kText. The
  // note must have at least kText bytes.
  EncodeFixed32(record + 3, static_cast<uint32_t>(bench::MixedId(i)));
  std::memcpy(record + 7, bench::GuestCode(i).data(), kCode);
  std::memcpy(record + 7 + kCode, bench::GuestText(i).data(), kText);
  std::memcpy(record + 7 + kCode + kText, note.data(), kText);
}

// Hands rows to ksLoadRecords in order from 0. The update loop relies on that order when it
// addresses row i as record i + 1.
struct Supplier {
  int32_t next = 0;
  static int32_t Put(void* data, char* record) {
    auto* self = static_cast<Supplier*>(data);
    // 0 ends the load, 1 says that a record was filled in.
    if (self->next == kRecords) return 0;
    Fill(record, self->next++, kNote);
    return 1;
  }
};

void BM_EngineUpdateTable(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::WorkFolder("update-engine");
    tKsContextRef context = bench::StartApiContext(root);
    tElementArray elems = {bench::Field("ID", 4, 7, 2), bench::Field("CODE", kCode, 0, 2),
                           bench::Field("NAME", kText, 0, 0), bench::Field("NOTE", kText, 0, 0)};
    const std::string table = root + "/GUESTS";
    tKsTable h = nullptr;
    if (ksTableCreate(table, elems, "", "", "", 0, h) != 0 || ksTableClose(h) != 0) std::abort();
    Supplier supplier;
    if (ksLoadRecords(table, "", "", kBatchRefuseDuplicates | kLoadBuildIndexes,
                      tAddFunc::FromFunctionPointer(&Supplier::Put, &supplier), kRecords) != 0) {
      std::abort();
    }
    if (ksTableOpen(table, "", "", 0, h) != 0) std::abort();
    std::string record(3 + 4 + kCode + 2 * kText, '\0');
    for (int32_t i = 0; i < kRecords; i += kChangeStep) {
      // Record numbers start at 1: row 0 is record 1, row 10 is record 11. Three bytes reach
      // 16,777,215, which limits kRecords.
      EncodeFixed24(record.data(), static_cast<uint32_t>(i + 1));
      Fill(record.data(), i, kChanged);
      if (ksRecordUpdate(h, record.data()) <= 0) std::abort();
    }
    if (ksTableClose(h) != 0) std::abort();
    state.ResumeTiming();
    if (ksUpdateTable(table, "", "", 0) != 0) std::abort();
    state.PauseTiming();
    ksShut(context);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteVacuum(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::WorkFolder("update-sqlite");
    std::filesystem::create_directories(root);
    sqlite3* db = nullptr;
    if (sqlite3_open((root + "/guests.db").c_str(), &db) != SQLITE_OK) std::abort();
    bench::SqlExec(db, "CREATE TABLE guests (id INTEGER, code TEXT, name TEXT, note TEXT)");
    bench::SqlExec(db, "CREATE UNIQUE INDEX guests_id ON guests (id)");
    bench::SqlExec(db, "CREATE UNIQUE INDEX guests_code ON guests (code)");
    bench::SqlExec(db, "BEGIN");
    bench::InsertCodedGuests(db, kRecords);
    sqlite3_stmt* change = nullptr;
    sqlite3_prepare_v2(db, "UPDATE guests SET note = ? WHERE id = ?", -1, &change, nullptr);
    for (int32_t i = 0; i < kRecords; i += kChangeStep) {
      // SQLITE_STATIC makes SQLite keep the pointer without copying, which holds because kChanged
      // outlives the statement.
      sqlite3_bind_text(change, 1, kChanged.data(), static_cast<int>(kChanged.size()), SQLITE_STATIC);
      sqlite3_bind_int(change, 2, bench::MixedId(i));
      if (sqlite3_step(change) != SQLITE_DONE) std::abort();
      sqlite3_reset(change);
    }
    sqlite3_finalize(change);
    // VACUUM fails inside an open transaction, so the changes are committed first.
    bench::SqlExec(db, "COMMIT");
    state.ResumeTiming();
    bench::SqlExec(db, "VACUUM");
    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Iterations(1) builds the table only once per run. It also becomes part of the benchmark's name,
// so the names given to KALO_RATIO must end in the same count.
BENCHMARK(BM_EngineUpdateTable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteVacuum)->Iterations(1)->Unit(benchmark::kMillisecond);

KALO_RATIO("engine_update_vs_sqlite_vacuum", "BM_EngineUpdateTable/iterations:1",
           "BM_SqliteVacuum/iterations:1");

}  // namespace
