// Packing a table's binary data: a store of 10,000 values of 50 KB of which
// 30 % are dead (put but referred to by no record), packed by PackBinData,
// against SQLite running VACUUM on a BLOB table after deleting the same
// 30 % of its rows. Only the pack / VACUUM is timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/guests_database.h"
#include "bench/support/noise_values.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_pack.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "platform/classes/memory_stream.h"

namespace {

const int32_t kValues = bench::RecordCount("KALO_PACK_VALUES", 10000);
constexpr int32_t kValueSize = 50 * 1024;
bool Dead(int i) { return i % 10 < 3; }

// GUESTS: ID (long, main, unique) and the descriptor fields of a
// single-volume store; the engine runs transactions (a volume is rewritten
// in one).
class Database : public bench::GuestsDatabase {
 public:
  explicit Database(const std::string& root)
      : GuestsDatabase(root, [](TSchemaDef* d, TSubSchema* guests) {
          tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
          dbtest::Use(guests, id, kSfMain | kSfUnique);
          for (const char* f : {kBinDataStartField, kBinDataSizeField, kBinDataStoredSizeField, kBinDataCrcField})
            dbtest::Use(guests, dbtest::AddSchemaField(d, new tpSchemaField(d), f, "", indLongInt, 11), kSfData);
        }, kKsModeTransactions) {
    BinData_PrepareSUBD(db);
    def = GetBinDataDefByName(db, "GUESTS");
    if (def == nullptr) std::abort();
  }
  tBinDataDef* def = nullptr;
};

struct Rows {
  std::vector<std::string> images;
  size_t next = 0;
};

bool NextRow(char* row, uint16_t length, void* data) {
  auto* rows = static_cast<Rows*>(data);
  if (rows->next >= rows->images.size()) return false;
  const std::string& image = rows->images[rows->next++];
  std::copy_n(image.data(), std::min<size_t>(image.size(), length), row);
  return true;
}

// Every value put in one lock period; the live ones become records.
void Fill(Database& d) {
  tTabSelect* guests = d.Guests();
  tIARecord* r = guests->Record();
  Rows rows;
  tBinDataStorage* store = d.def->GetStorage();
  store->Lock();
  for (int i = 0; i < kValues; ++i) {
    const std::string value = bench::NoiseValue(i, kValueSize);
    Owned<TMemoryStream> source(new TMemoryStream());
    source->WriteBuffer(value.data(), kValueSize);
    guests->ClearDomain();
    r->SetAsIntegerByNumber(1, i + 1);
    d.def->PutData(source.get(), r, false);
    if (Dead(i)) continue;
    std::string image(r->RecordLen(), '\0');
    r->GetData(image.data());
    rows.images.push_back(std::move(image));
  }
  store->Unlock(true);
  d.def->FreeStorage();
  if (AppendRecordsPrim(guests, static_cast<int32_t>(rows.images.size()), &NextRow, &rows, false) != 0)
    std::abort();
}

void BM_PackBinData(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database d(bench::EmptyFolder("bindata-pack"));
      Fill(d);
      state.ResumeTiming();
      PackBinData(*d.def, true);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kValues * int64_t{kValueSize});
}

void BM_SqliteVacuum(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::EmptyFolder("bindata-pack-sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open((root + "/blobs.db").c_str(), &db) != SQLITE_OK) std::abort();
    bench::SqlExec(db, "CREATE TABLE blobs (id INTEGER PRIMARY KEY, v BLOB)");
    sqlite3_stmt* insert = bench::SqlPrepare(db, "INSERT INTO blobs VALUES (?, ?)");
    bench::SqlExec(db, "BEGIN");
    for (int i = 0; i < kValues; ++i) {
      const std::string value = bench::NoiseValue(i, kValueSize);
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_blob(insert, 2, value.data(), kValueSize, SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(db, "COMMIT");
    bench::SqlExec(db, "DELETE FROM blobs WHERE (id - 1) % 10 < 3");
    state.ResumeTiming();
    bench::SqlExec(db, "VACUUM");
    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kValues * int64_t{kValueSize});
}

BENCHMARK(BM_PackBinData)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteVacuum)->Iterations(1)->Unit(benchmark::kMillisecond);

KALO_RATIO("bindata_pack_vs_sqlite_vacuum", "BM_PackBinData/iterations:1", "BM_SqliteVacuum/iterations:1");

}  // namespace
