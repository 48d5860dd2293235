// Putting 10,000 values of 100 KB into a binary-data store (uncompressed,
// not enciphered, each put durable on its own) and reading every one back,
// against SQLite storing the same values in a BLOB table with one
// transaction per put (WAL, synchronous=FULL) and reading them back.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/noise_values.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/bindata/bindata_storage.h"
#include "platform/classes/memory_stream.h"

namespace {

constexpr int kValues = 10000;
constexpr int32_t kValueSize = 100 * 1024;

std::string Folder() { return bench::EmptyFolder("bindata-bench"); }

std::string ValueOf(int i) { return bench::NoiseValue(i, kValueSize); }

void BM_BinDataPutRead(benchmark::State& state) {
  const std::string value = ValueOf(7);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = Folder();
    state.ResumeTiming();
    tBinDataStorage store;
    store.Reset(dir + "/T.KVL", true, true);
    Owned<TMemoryStream> source(new TMemoryStream());
    source->WriteBuffer(value.data(), kValueSize);
    std::vector<tBinDataResourceInfo> infos(kValues);
    for (auto& info : infos) {
      source->SetPosition(0);
      store.PutData(source.get(), kValueSize, info, 0);
    }
    std::string back(kValueSize, '\0');
    for (const auto& info : infos) {
      Owned<TStream> s(store.GetReadStream(info.Volume, info.Start));
      s->ReadBuffer(back.data(), kValueSize);
      if (back != value) state.SkipWithError("wrong value");
    }
    store.Close();
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

void BM_SqliteBlobPutRead(benchmark::State& state) {
  const std::string value = ValueOf(7);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = Folder();
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/blobs.db").c_str(), &db);
    bench::SqlExec(db, "PRAGMA journal_mode=WAL");
    bench::SqlExec(db, "PRAGMA synchronous=FULL");
    bench::SqlExec(db, "CREATE TABLE blobs(id INTEGER PRIMARY KEY, data BLOB)");
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO blobs(data) VALUES(?)", -1, &put, nullptr);
    std::vector<sqlite3_int64> ids(kValues);
    for (auto& id : ids) {
      bench::SqlExec(db, "BEGIN");
      sqlite3_bind_blob(put, 1, value.data(), kValueSize, SQLITE_STATIC);
      if (sqlite3_step(put) != SQLITE_DONE) std::abort();
      sqlite3_reset(put);
      bench::SqlExec(db, "COMMIT");
      id = sqlite3_last_insert_rowid(db);
    }
    sqlite3_finalize(put);
    sqlite3_stmt* get = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM blobs WHERE id = ?", -1, &get, nullptr);
    std::string back;
    for (sqlite3_int64 id : ids) {
      sqlite3_bind_int64(get, 1, id);
      if (sqlite3_step(get) != SQLITE_ROW) std::abort();
      back.assign(static_cast<const char*>(sqlite3_column_blob(get, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(get, 0)));
      if (back != value) state.SkipWithError("wrong value");
      sqlite3_reset(get);
    }
    sqlite3_finalize(get);
    sqlite3_close(db);
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BinDataPutRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteBlobPutRead)->Iterations(1)->Unit(benchmark::kMillisecond);
KALO_RATIO("bindata_put_read_vs_sqlite_blob", "BM_BinDataPutRead/iterations:1",
           "BM_SqliteBlobPutRead/iterations:1");

}  // namespace
