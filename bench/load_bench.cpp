// A bulk load of 1,000,000 records of 100 bytes with two unique keys: the
// engine's load into the permanent part with its indexes built once,
// against SQLite inserting the same rows in one transaction and then
// creating the two unique indexes. Both write into the same folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/coded_guests.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "engine/ks.h"
#include "platform/rtl/coding.h"

namespace {

constexpr int32_t kRecords = 1000000;
// Field lengths: ID 4 (signed 32-bit, unique), CODE 16 (unique), NAME 40,
// NOTE 40: 100 bytes.
constexpr size_t kCode = bench::kGuestCode;
constexpr size_t kText = bench::kGuestText;

const std::string& kNote = bench::GuestNote();

using bench::Field;

std::string Root(const char* what) {
  return "/tmp/kalo-load-bench-" + std::to_string(getpid()) + "-" + what;
}

struct Supplier {
  int32_t next = 0;
  static int32_t Fill(void* data, char* record) {
    auto* self = static_cast<Supplier*>(data);
    if (self->next == kRecords) return 0;
    const int32_t i = self->next++;
    EncodeFixed32(record + 3, static_cast<uint32_t>(bench::MixedId(i)));
    std::memcpy(record + 7, bench::GuestCode(i).data(), kCode);
    std::memcpy(record + 7 + kCode, bench::GuestText(i).data(), kText);
    std::memcpy(record + 7 + kCode + kText, kNote.data(), kText);
    return 1;
  }
};

void BM_EngineLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = Root("engine");
    std::filesystem::create_directories(root + "/TRANS");
    INIT init;
    init.TempPath = root + "/temp";
    init.TransPath = root + "/TRANS";
    init.StationName = "BENCH";
    tKsContextRef context = nullptr;
    ksCreate(context);
    if (ksInit(context, &init) != 0) std::abort();
    tElementArray elems = {Field("ID", 4, 7, 2), Field("CODE", kCode, 0, 2),
                           Field("NAME", kText, 0, 0), Field("NOTE", kText, 0, 0)};
    tKsTable h = nullptr;
    if (ksTableCreate(root + "/GUESTS", elems, "", "", "", 0, h) != 0 || ksTableClose(h) != 0) {
      std::abort();
    }
    Supplier supplier;
    const tAddFunc method = tAddFunc::FromFunctionPointer(&Supplier::Fill, &supplier);
    state.ResumeTiming();
    if (ksLoadRecords(root + "/GUESTS", "", "", kBatchRefuseDuplicates | kLoadBuildIndexes, method,
                      kRecords) != 0) {
      std::abort();
    }
    state.PauseTiming();
    ksShut(context);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = Root("sqlite");
    std::filesystem::create_directories(root);
    sqlite3* db = nullptr;
    if (sqlite3_open((root + "/guests.db").c_str(), &db) != SQLITE_OK) std::abort();
    bench::SqlExec(db, "CREATE TABLE guests (id INTEGER, code TEXT, name TEXT, note TEXT)");
    state.ResumeTiming();
    bench::SqlExec(db, "BEGIN");
    bench::InsertCodedGuests(db, kRecords);
    bench::SqlExec(db, "COMMIT");
    bench::SqlExec(db, "CREATE UNIQUE INDEX guests_id ON guests (id)");
    bench::SqlExec(db, "CREATE UNIQUE INDEX guests_code ON guests (code)");
    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_EngineLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

KALO_RATIO("engine_load_vs_sqlite", "BM_EngineLoad/iterations:1", "BM_SqliteLoad/iterations:1");

}  // namespace
