// 10,000 records with values of 20 KB: stored with PutData and read back
// with GetData through a table's binary-data definition (each put durable
// on its own, uncompressed, not enciphered), against SQLite keeping the same
// values in a BLOB column of each record's row (WAL, synchronous=FULL, one
// transaction per row) and reading them back by key.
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
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/memory_stream.h"

namespace {

constexpr int kRecords = 10000;
constexpr int32_t kValueSize = 20 * 1024;

std::string Folder() { return bench::EmptyFolder("bindata-def-bench"); }

std::string ValueOf(int i) { return bench::NoiseValue(i, kValueSize); }

// A table SCANS with a number and the five descriptor fields, its
// definition, and record images of all the records.
struct Scans {
  Owned<TSchemaDef> schema{new TSchemaDef};
  tBinDataDef* def = nullptr;
  Owned<tMemRecord> record{new tMemRecord(6, "SCANS", "SCANS")};
  std::vector<std::string> images;

  explicit Scans(const std::string& dir) {
    schema->PutDataBasePath(dir);
    TSubSchema* table = nullptr;
    CreateSubSchema(table, schema.get(), "SCANS", "", "");
    const struct {
      const char* name;
      DataType type;
    } fields[] = {{"НОМЕР", indLongInt},         {kBinDataStartField, indLongInt},
                  {kBinDataVolumeField, indByte}, {kBinDataSizeField, indLongInt},
                  {kBinDataStoredSizeField, indLongInt}, {kBinDataCrcField, indLongInt}};
    for (const auto& f : fields) {
      tpSchemaField* domain = nullptr;
      CreateSchemaField(domain, schema.get(), f.name, "", f.type, 0, 0, "");
      tpSubSchemaField* field = nullptr;
      CreateSubSchemaField(field, table, domain, 0, "", "");
      record->AddField(f.type, 0, f.name, "", "");
    }
    BinData_PrepareSchema(schema.get());
    def = GetBinDataDefInSchema(schema.get(), "SCANS");
    CreateBinDataLockFile(def->FileName(true));
    images.assign(kRecords, std::string(record->RecordLen(), '\0'));
  }
  tIARecord* At(int i) {
    record->SetData(images[static_cast<size_t>(i)].data());
    return record.get();
  }
  void PutAll(const std::string& value) {
    Owned<TMemoryStream> source(new TMemoryStream());
    source->WriteBuffer(value.data(), kValueSize);
    for (int i = 0; i < kRecords; ++i) {
      tIARecord* r = At(i);
      r->SetAsIntegerByNumber(1, i + 1);
      def->PutData(source.get(), r, false);
    }
  }
  bool GetAll(const std::string& value) {
    std::string back(kValueSize, '\0');
    bool same = true;
    for (int i = 0; i < kRecords; ++i) {
      Owned<TStream> s(def->GetData(At(i), true));
      s->ReadBuffer(back.data(), kValueSize);
      same = same && back == value;
    }
    return same;
  }
};

void BM_BinDataDefPut(benchmark::State& state) {
  const std::string value = ValueOf(7);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = Folder();
    {
      Scans scans(dir);
      state.ResumeTiming();
      scans.PutAll(value);
      state.PauseTiming();
    }
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

void BM_BinDataDefGet(benchmark::State& state) {
  const std::string value = ValueOf(7);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = Folder();
    {
      Scans scans(dir);
      scans.PutAll(value);
      state.ResumeTiming();
      if (!scans.GetAll(value)) state.SkipWithError("wrong value");
      state.PauseTiming();
    }
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

sqlite3* OpenRows(const std::string& dir) {
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/scans.db").c_str(), &db);
  bench::SqlExec(db, "PRAGMA journal_mode=WAL");
  bench::SqlExec(db, "PRAGMA synchronous=FULL");
  bench::SqlExec(db, "CREATE TABLE scans(number INTEGER PRIMARY KEY, size INTEGER, data BLOB)");
  return db;
}

void PutRows(sqlite3* db, const std::string& value) {
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO scans(number, size, data) VALUES(?, ?, ?)", -1, &put,
                     nullptr);
  for (int i = 0; i < kRecords; ++i) {
    bench::SqlExec(db, "BEGIN");
    sqlite3_bind_int(put, 1, i + 1);
    sqlite3_bind_int(put, 2, kValueSize);
    sqlite3_bind_blob(put, 3, value.data(), kValueSize, SQLITE_STATIC);
    if (sqlite3_step(put) != SQLITE_DONE) std::abort();
    sqlite3_reset(put);
    bench::SqlExec(db, "COMMIT");
  }
  sqlite3_finalize(put);
}

void BM_SqliteRowsPut(benchmark::State& state) {
  const std::string value = ValueOf(7);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = Folder();
    sqlite3* db = OpenRows(dir);
    state.ResumeTiming();
    PutRows(db, value);
    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

void BM_SqliteRowsGet(benchmark::State& state) {
  const std::string value = ValueOf(7);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = Folder();
    sqlite3* db = OpenRows(dir);
    PutRows(db, value);
    state.ResumeTiming();
    sqlite3_stmt* get = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM scans WHERE number = ?", -1, &get, nullptr);
    std::string back;
    for (int i = 0; i < kRecords; ++i) {
      sqlite3_bind_int(get, 1, i + 1);
      if (sqlite3_step(get) != SQLITE_ROW) std::abort();
      back.assign(static_cast<const char*>(sqlite3_column_blob(get, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(get, 0)));
      if (back != value) state.SkipWithError("wrong value");
      sqlite3_reset(get);
    }
    sqlite3_finalize(get);
    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BinDataDefPut)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteRowsPut)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinDataDefGet)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteRowsGet)->Iterations(1)->Unit(benchmark::kMillisecond);
KALO_RATIO("bindata_def_put_vs_sqlite_rows", "BM_BinDataDefPut/iterations:1",
           "BM_SqliteRowsPut/iterations:1");
KALO_RATIO("bindata_def_get_vs_sqlite_rows", "BM_BinDataDefGet/iterations:1",
           "BM_SqliteRowsGet/iterations:1");

}  // namespace
