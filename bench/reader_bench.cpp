// Reading a whole table through a result reader against SQLite's SELECT *
// over the same data: 1,000,000 records of 100 bytes (number, ID, NAME of
// 20, ADDR of 65, SUM, CODE), every column of every record. The engine's
// records lie in the change journal of a shared table and are read through
// a list of their handles; SQLite reads a table of the same columns. Both
// files are read once before timing, so both read from the page cache.
// Each side also reports its read system calls per record (from
// /proc/self/io). KALO_READER_RECORDS sets another record count for a quick
// run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/engine_context.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "engine/base/ks_types.h"
#include "engine/results/reader.h"
#include "engine/tables/journal.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/transaction.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {

// Builds the same rows in an engine table and an SQLite file, then times a full read of each.
// Shared creates the one Data object on first use, and its constructor writes both sides.
// ReadAllEngine and ReadAllSqlite each open, drain and close their own reader or statement, so a
// pass can be repeated. Run wraps either of them with a warming pass and the count of read calls.
// Both abort unless exactly kRecords rows come back.
const int kRecords = bench::RecordCount("KALO_READER_RECORDS", 1000000);
constexpr int kPerTransaction = 1000;
// The layout WriteEngine assembles by hand: 7 leading bytes + 20 NAME + 65 ADDR + 4 SUM + 4 CODE.
constexpr int kRecLength = 100;

using bench::Field;

// Pads with blanks to n bytes and cuts anything longer, so the fields after it keep their offsets.
std::string Text(const std::string& s, size_t n) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}
std::string NameOf(int i) { return "Guest " + std::to_string(i); }
std::string AddrOf(int i) {
  return "Street " + std::to_string(i % 977) + ", room " + std::to_string(i);
}

// Picks one counter out of the "key: value" pairs, and gives 0 if it is not found. The count
// covers the whole process, so reading this file may itself add a few calls to a measured
// difference.
int64_t ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return 0;
}

// Owns the folder, the engine context, the open table, the list over it and the SQLite connection.
// root_ must stay declared before context_, which is constructed from it.
class Data {
 public:
  Data() : root_(bench::WorkFolder("reader-bench")), context_(root_) {
    std::vector<ELEMENT> elems = {Field("ID", 4, 8), Field("NAME", 20, 0), Field("ADDR", 65, 0),
                                  Field("SUM", 4, 7), Field("CODE", 4, 7)};
    // The length check guards the hand-built records: a table laid out differently would take
    // their bytes into the wrong fields.
    if (amTableCreate(root_ + "/GUESTS", "DK", "RK", handle_, elems.data(),
                      static_cast<int32_t>(elems.size()), kOpenShared | kOpenCreating, "WK") != 0 ||
        (*handle_)->RecordLength() != kRecLength) {
      std::abort();
    }
    WriteEngine();
    WriteSqlite();
  }
  ~Data() {
    // The list was given the table's handle, so it goes before the table is closed; the folder
    // goes after both files are closed.
    list_.reset();
    amTableClose(handle_);
    sqlite3_close(db_);
    std::filesystem::remove_all(root_);
  }

  tReqResult& List() { return *list_; }
  sqlite3* Db() { return db_; }

 private:
  void WriteEngine() {
    tTab* table = *handle_;
    // The inner loop advances i, so only whole transactions are written. A count of 1,500 writes
    // 2,000 records, and the list below takes 1,500 handles.
    for (int i = 0; i < kRecords;) {
      tTrans* trans = nullptr;
      if (context_.Manager().StartTrans(&table, 1, trans) != 0) std::abort();
      for (int k = 0; k < kPerTransaction; ++k, ++i) {
        // The declared fields take 97 of the 100 bytes. The 7 zero bytes cover the other 3 and the
        // 4 of ID, which is not set here.
        std::string rec(7, '\0');
        rec += Text(NameOf(i), 20) + Text(AddrOf(i), 65);
        PutFixed32(&rec, static_cast<uint32_t>(i));
        PutFixed32(&rec, static_cast<uint32_t>(i * 7));
        if (amWriteChange(table, rec.data(), tChangeKind::kAdd, nullptr) != 0) std::abort();
      }
      if (context_.Manager().FinishTrans(trans, true) != 0) std::abort();
    }
    list_ = MakeOwned<tReqResult>();
    list_->SetKind(kResList);
    list_->AddTable(handle_, false, "GUESTS");
    Owned<tVArray> a = tVArray::CreateVA(0, kHandleSize, context_.IO());
    a->StartScan(kScanWrite, 0);
    // Handles count from 1, while the values written above count from 0.
    for (int i = 1; i <= kRecords; ++i) {
      char h[4];
      EncodeFixed32(h, static_cast<uint32_t>(i | kJournalHandle));
      a->PutNext(h);
    }
    list_->Assign(*a);
  }
  void WriteSqlite() {
    const std::string name = root_ + "/guests.db";
    if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) std::abort();
    Exec("CREATE TABLE guests (id INTEGER, name TEXT, addr TEXT, sum INTEGER, code INTEGER)");
    // One transaction around all the inserts; without it SQLite would commit every row separately.
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO guests VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      const std::string n = NameOf(i);
      const std::string a = AddrOf(i);
      sqlite3_bind_int(insert, 1, i);
      // Text is bound at its own length, without the blanks that pad the engine's fields.
      sqlite3_bind_text(insert, 2, n.data(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 4, i);
      sqlite3_bind_int(insert, 5, i * 7);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
  void Exec(const char* sql) {
    bench::SqlExec(db_, sql);
  }

  std::string root_;
  bench::EngineContext context_;
  tTabHandle handle_ = nullptr;
  Owned<tReqResult> list_;
  sqlite3* db_ = nullptr;
};

// Built on the first call, which Run's warming pass makes outside the timing, and destroyed at
// program exit. Running either benchmark alone still fills both sides.
Data& Shared() {
  static Data data;
  return data;
}

uint64_t ReadAllEngine() {
  tReqResult& list = Shared().List();
  if (OpenResultReader(list, nullptr, -1, true) != 0) std::abort();
  tRReader& reader = *list.Reader();
  // As many whole rows as fit in 64 KB; a row of 100 bytes would give 655.
  const int32_t rows = 65536 / reader.RowLength();
  std::vector<char> buf(static_cast<size_t>(rows * reader.RowLength()));
  uint64_t sum = 0;
  int64_t total = 0;
  // A batch may be shorter than the buffer, so only its n rows are visited; a batch of 0 ends the
  // loop.
  while (const int32_t n = reader.ReadResults(buf.data(), rows)) {
    for (int32_t i = 0; i < n; ++i)
      sum += static_cast<uint8_t>(buf[static_cast<size_t>(i * reader.RowLength() + 30)]);
    total += n;
  }
  list.CloseReader();
  if (total != kRecords) std::abort();
  return sum;
}

// Preparing the statement is part of every pass, as opening the reader is on the engine's side.
// The sums only keep the reads in use: the two sides add up different things, so their results are
// not comparable.
uint64_t ReadAllSqlite() {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(Shared().Db(), "SELECT * FROM guests", -1, &select, nullptr);
  uint64_t sum = 0;
  int64_t total = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    sum += static_cast<uint64_t>(sqlite3_column_int(select, 0));
    // Index 6 is the first digit after "Guest ".
    sum += static_cast<uint8_t>(sqlite3_column_text(select, 1)[6]);
    sum += static_cast<uint64_t>(sqlite3_column_bytes(select, 2));
    sum += static_cast<uint64_t>(sqlite3_column_int(select, 3));
    sum += static_cast<uint64_t>(sqlite3_column_int(select, 4));
    ++total;
  }
  sqlite3_finalize(select);
  if (total != kRecords) std::abort();
  return sum;
}

// Read is a template argument, so each benchmark gets its own instance of this loop.
template <uint64_t (*Read)()>
void Run(benchmark::State& state) {
  Read();  // warm: both files in the page cache
  int64_t calls = 0;
  for (auto _ : state) {
    // Both snapshots are taken inside the timed loop, so their small cost counts in the pass.
    const int64_t before = ReadCalls();
    benchmark::DoNotOptimize(Read());
    calls += ReadCalls() - before;
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  // An average over all passes: 3,000 calls in 3 passes of 1,000,000 records give 0.001.
  state.counters["reads_per_record"] =
      static_cast<double>(calls) / static_cast<double>(state.iterations() * kRecords);
}

void BM_ReaderReadAll(benchmark::State& state) { Run<ReadAllEngine>(state); }
void BM_SqliteSelectAll(benchmark::State& state) { Run<ReadAllSqlite>(state); }

BENCHMARK(BM_ReaderReadAll)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSelectAll)->Iterations(3)->Unit(benchmark::kMillisecond);

// The fixed iteration count becomes part of a benchmark's name, so these suffixes must change
// together with Iterations(3).
KALO_RATIO("reader_read_all_vs_sqlite", "BM_ReaderReadAll/iterations:3",
           "BM_SqliteSelectAll/iterations:3");

}  // namespace
