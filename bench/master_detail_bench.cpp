// A master of 10,000 records scrolled record by record, each move
// requerying its detail at once (1 to 20 rows, each read) through the
// master controller, the master-detail link and the immediate requery
// handler, against SQLite running the per-master detail query through an
// index on the master key. Both sides keep their detail rows in memory and
// find a master's rows through an index; the detail copies the record
// images of the master's key range, SQLite decodes its rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "tests/support/requery_dataset.h"
#include "uiframework/datasets/detail_requery.h"
#include "uiframework/datasets/master_detail.h"

namespace {

constexpr int kMasters = 10000;

int DetailCount(int master) { return 1 + (master * 7) % 20; }

std::string DocName(int master, int n) {
  return "doc " + std::to_string(master) + "/" + std::to_string(n);
}

// The detail rows of each master, by master key: the detail's index.
const std::vector<std::vector<std::string>>& DetailRows() {
  static const std::vector<std::vector<std::string>> rows = [] {
    std::vector<std::vector<std::string>> r(kMasters + 1);
    for (int m = 1; m <= kMasters; ++m)
      for (int n = 0; n < DetailCount(m); ++n) r[m].push_back(DocName(m, n));
    return r;
  }();
  return rows;
}

// A detail over a table of record images kept in the order of the master
// key: a requery copies the images of the master's key range into the
// dataset's buffers, as a table dataset reads the records of an index range.
class TDetailDataSet : public TRequeryDataSet {
 public:
  TDataSet* Master = nullptr;

  // The table: each master's rows as record images, written once through
  // the fields of the open dataset.
  void FillTable() {
    table_.assign(kMasters + 1, {});
    for (int m = 1; m <= kMasters; ++m)
      for (const std::string& name : DetailRows()[m])
        table_[m].push_back(RowImage({Variant(m), Variant(name)}));
  }

 protected:
  // The rows of the master's key, in place (the fields stay).
  void Requeried() override {
    const std::vector<std::string>& range = table_.at(Master->FieldByName("ID")->AsInteger());
    ReplaceRowImages(range.data(), range.size());
  }

 private:
  std::vector<std::vector<std::string>> table_;
};

void BM_DetailRequeryScroll(benchmark::State& state) {
  auto master = MakeOwned<TArrayDataSet>();
  master->FieldDefs()->Add("ID", ftInteger);
  for (int m = 1; m <= kMasters; ++m) master->AddRow({Variant(m)});
  master->Open();
  auto detail = MakeOwned<TDetailDataSet>();
  detail->FieldDefs()->Add("MASTER", ftInteger);
  detail->FieldDefs()->Add("NAME", ftString, 24);
  detail->Master = master.get();
  detail->Open();
  detail->FillTable();
  auto source = MakeOwned<TDataSource>();
  source->SetDataSet(master.get());
  new TMasterDetailLink(detail.get(), dlmByRecord, source.get(), nullptr);
  new TDetailRequeryHandler(detail.get());
  for (auto _ : state) {
    int64_t sum = 0;
    master->First();
    while (!master->Eof()) {
      TField* name = detail->FieldByName("NAME");
      for (detail->First(); !detail->Eof(); detail->Next())
        sum += static_cast<int64_t>(name->AsString().size());
      master->Next();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_SqliteDetailQueryScroll(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  bench::SqlExec(db, "CREATE TABLE detail(master INTEGER, name TEXT)");
  bench::SqlExec(db, "CREATE INDEX detail_master ON detail(master)");
  bench::SqlExec(db, "BEGIN");
  sqlite3_stmt* insert = bench::SqlPrepare(db, "INSERT INTO detail VALUES(?, ?)");
  for (int m = 1; m <= kMasters; ++m) {
    for (const std::string& name : DetailRows()[m]) {
      sqlite3_bind_int(insert, 1, m);
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  bench::SqlExec(db, "COMMIT");
  sqlite3_stmt* query = bench::SqlPrepare(db, "SELECT name FROM detail WHERE master = ?");
  for (auto _ : state) {
    int64_t sum = 0;
    for (int m = 1; m <= kMasters; ++m) {
      sqlite3_bind_int(query, 1, m);
      while (sqlite3_step(query) == SQLITE_ROW) sum += sqlite3_column_bytes(query, 0);
      sqlite3_reset(query);
    }
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_DetailRequeryScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteDetailQueryScroll)->Unit(benchmark::kMillisecond);
KALO_RATIO("master_detail_requery_vs_sqlite_index_query", "BM_DetailRequeryScroll",
           "BM_SqliteDetailQueryScroll");
