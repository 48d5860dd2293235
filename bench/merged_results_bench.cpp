// Merged results, projection and grouping of the data layer against SQLite
// in one run.
// - Join: GUESTS and OTHER of 100,000 records, K (indexed) unique in GUESTS
//   and random in its range in OTHER; the merge builder joins them and every
//   row is read (both record numbers), against "SELECT g.rowid, o.rowid FROM
//   g JOIN o ON g.k = o.k" stepped to the end (indexes on both k).
// - Projection: GUESTS narrowed to the records whose (SURNAME, NAME, BORN)
//   occur in OTHER (half of OTHER's triples are copies of guests'), against
//   "SELECT count(*) FROM g WHERE EXISTS (SELECT 1 FROM o WHERE ...)" with an
//   index on OTHER's three columns.
// - Grouping: BIG of 1,000,000 records, K (1,000 values) and V; per K the
//   count and the sum of V through the merged result's grouping, against
//   "SELECT k, count(*), sum(v) FROM b GROUP BY k".
// The tables are read from their permanent parts, as after maintenance.
// KALO_MERGE_RECORDS and KALO_MERGE_GROUP_RECORDS set other counts for a
// quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/guests_database.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/join_ops.h"
#include "dblayer/requests/joiner.h"
#include "dblayer/requests/sel_key_in.h"
#include "engine/ks.h"
#include "platform/rtl/coding.h"

namespace {

const int32_t kRecords = bench::RecordCount("KALO_MERGE_RECORDS", 100000);
const int32_t kGroupRecords = bench::RecordCount("KALO_MERGE_GROUP_RECORDS", 1000000);
constexpr int32_t kGroupKeys = 1000;

struct Row {
  int32_t K = 0;
  std::string Surname, Name;
  uint16_t Born = 0;
};

// The database: GUESTS and OTHER (GID / OID main, K, SURNAME, NAME, BORN
// keys) and BIG (K key, V data).
class Database : public bench::GuestsDatabase {
 public:
  explicit Database(const std::string& root)
      : GuestsDatabase(root, [](TSchemaDef* d, TSubSchema* guests) {
          using dbtest::AddSchemaField;
          using dbtest::Use;
          auto* gid = AddSchemaField(d, new tpSchemaField(d), "GID", "", indLongInt, 11);
          auto* oid = AddSchemaField(d, new tpSchemaField(d), "OID", "", indLongInt, 11);
          auto* k = AddSchemaField(d, new tpSchemaField(d), "K", "", indLongInt, 11);
          auto* v = AddSchemaField(d, new tpSchemaField(d), "V", "", indLongInt, 11);
          auto* surname = AddSchemaField(d, new tpSchemaField(d), "SURNAME", "", indASCII, 20);
          auto* name = AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 15);
          auto* born = AddSchemaField(d, new tpSchemaField(d), "BORN", "", indDate, 10);
          TSubSchema* other = dbtest::AddTable(d, "OTHER", "", kSubKindEngine);
          TSubSchema* big = dbtest::AddTable(d, "BIG", "", kSubKindEngine);
          for (auto [t, id] : {std::pair{guests, gid}, std::pair{other, oid}}) {
            Use(t, id, kSfMain | kSfUnique);
            Use(t, k, kSfKey);
            Use(t, surname, kSfKey);
            Use(t, name, kSfKey);
            Use(t, born, kSfKey);
          }
          Use(big, k, kSfKey);
          Use(big, v, kSfData);
          for (TSubSchema* t : {other, big}) {
            t->PutModeOpen(7);
            if (CreateTable(true, t) != 0) std::abort();
          }
        }) {}
  TTabSelect1* Table(const char* name) { return dynamic_cast<TTabSelect1*>(db->GetSubNotVirtTable(name)); }
};

class Data {
 public:
  Data() : db_(bench::WorkFolder("merged-results-bench")) {
    KestarService = db_.Context();  // the variable arrays of the scans live there
    std::mt19937 rng(43);
    std::vector<int32_t> keys(static_cast<size_t>(kRecords));
    for (int32_t i = 0; i < kRecords; ++i) keys[static_cast<size_t>(i)] = i;
    std::shuffle(keys.begin(), keys.end(), rng);
    auto person = [&](Row& r) {
      r.Surname = "ФАМИЛИЯ" + std::to_string(rng() % 1000);
      r.Name = "ИМЯ" + std::to_string(rng() % 100);
      r.Born = static_cast<uint16_t>(20000 + rng() % 20000);
    };
    for (int32_t i = 0; i < kRecords; ++i) {
      Row r;
      r.K = keys[static_cast<size_t>(i)];
      person(r);
      guests_.push_back(r);
    }
    for (int32_t i = 0; i < kRecords; ++i) {
      Row r;
      r.K = static_cast<int32_t>(rng() % static_cast<uint32_t>(kRecords));
      if (i % 2 == 0) {
        const Row& g = guests_[rng() % guests_.size()];
        r.Surname = g.Surname;
        r.Name = g.Name;
        r.Born = g.Born;
      } else {
        person(r);
      }
      other_.push_back(r);
    }
    for (int32_t i = 0; i < kGroupRecords; ++i) {
      big_.push_back({static_cast<int32_t>(rng() % kGroupKeys), std::to_string(rng() % 1000), "", 0});
    }
    // Filled through the journal, then merged into the permanent parts as
    // the maintenance of a working database leaves them.
    for (auto [name, rows, big] : {std::tuple{"GUESTS", &guests_, false},
                                   std::tuple{"OTHER", &other_, false}, std::tuple{"BIG", &big_, true}}) {
      Fill(name, *rows, big);
      TSubSchema* descr = db_.db->Schema()->FindSubSchemaAddr(name);
      db_.db->SubSchemaClose(name);
      if (ksUpdateTable(SubSchFullName(true, descr), "", "", 0) != 0) std::abort();
    }
    if (sqlite3_open((bench::WorkFolder("merged-results-sqlite") + ".db").c_str(), &sql_) != SQLITE_OK) {
      std::abort();
    }
    Exec("BEGIN");
    Sqlite("g", guests_);
    Sqlite("o", other_);
    Exec("CREATE TABLE b (k INTEGER, v INTEGER)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(sql_, "INSERT INTO b (k, v) VALUES (?, ?)", -1, &insert, nullptr);
    for (const Row& r : big_) {
      sqlite3_bind_int(insert, 1, r.K);
      sqlite3_bind_int(insert, 2, std::stoi(r.Surname));
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("CREATE INDEX gk ON g (k)");
    Exec("CREATE INDEX ok ON o (k)");
    Exec("CREATE INDEX otriple ON o (surname, name, born)");
    Exec("CREATE INDEX bk ON b (k)");
    Exec("COMMIT");
    Exec("ANALYZE");
  }
  ~Data() { sqlite3_close(sql_); }

  Database& Db() { return db_; }
  sqlite3* Sql() { return sql_; }
  int64_t Pairs() const {
    std::vector<int32_t> count(static_cast<size_t>(kRecords), 0);
    for (const Row& o : other_) ++count[static_cast<size_t>(o.K)];
    int64_t n = 0;
    for (const Row& g : guests_) n += count[static_cast<size_t>(g.K)];
    return n;
  }

 private:
  // Appends the rows through one engine batch.
  void Fill(const char* table, const std::vector<Row>& rows, bool big) {
    tKsTable handle = db_.Table(table)->TableHandle();
    tElementArray elements;
    if (ksTableElementList(handle, elements) != 0) std::abort();
    struct Supply {
      const std::vector<Row>* rows;
      tElementArray* e;
      bool big;
      size_t next = 0;
      int32_t Call(char* record) {
        char* row = record + 3;
        const Row& r = (*rows)[next++];
        if (big) {
          EncodeFixed32(row + (*e)[0].Pos, static_cast<uint32_t>(r.K));
          EncodeFixed32(row + (*e)[1].Pos, static_cast<uint32_t>(std::stoi(r.Surname)));
          return 1;
        }
        EncodeFixed32(row + (*e)[0].Pos, static_cast<uint32_t>(next));
        EncodeFixed32(row + (*e)[1].Pos, static_cast<uint32_t>(r.K));
        std::memset(row + (*e)[2].Pos, 0, (*e)[2].Size);
        std::memcpy(row + (*e)[2].Pos, r.Surname.data(), r.Surname.size());
        std::memset(row + (*e)[3].Pos, 0, (*e)[3].Size);
        std::memcpy(row + (*e)[3].Pos, r.Name.data(), r.Name.size());
        EncodeFixed16(row + (*e)[4].Pos, r.Born);
        return 1;
      }
    } supply{&rows, &elements, big};
    if (ksAddRecords(handle, static_cast<int32_t>(rows.size()), tAddFunc::Bind<&Supply::Call>(&supply),
                     kBatchRefuseDuplicates) != 0) {
      std::abort();
    }
  }
  void Sqlite(const char* name, const std::vector<Row>& rows) {
    Exec((std::string("CREATE TABLE ") + name + " (k INTEGER, surname TEXT, name TEXT, born INTEGER)").c_str());
    sqlite3_stmt* insert = nullptr;
    const std::string sql = std::string("INSERT INTO ") + name + " (rowid, k, surname, name, born) VALUES (?, ?, ?, ?, ?)";
    sqlite3_prepare_v2(sql_, sql.c_str(), -1, &insert, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
      sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
      sqlite3_bind_int(insert, 2, rows[i].K);
      sqlite3_bind_text(insert, 3, rows[i].Surname.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, rows[i].Name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 5, rows[i].Born);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  void Exec(const char* sql) {
    bench::SqlExec(sql_, sql);
  }

  Database db_;
  sqlite3* sql_ = nullptr;
  std::vector<Row> guests_, other_, big_;
};

Data& Shared() {
  static Data data;
  return data;
}

int64_t StepAll(sqlite3* db, const char* sql, int columns) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
  int64_t rows = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    int64_t sum = 0;
    for (int c = 0; c < columns; ++c) sum += sqlite3_column_int64(select, c);
    rows += sum >= 0;
  }
  sqlite3_finalize(select);
  return rows;
}

void BM_JoinerReadAll(benchmark::State& state) {
  Data& d = Shared();
  const int64_t pairs = d.Pairs();
  for (auto _ : state) {
    TTabSelect1* guests = d.Db().Table("GUESTS");
    TTabSelect1* other = d.Db().Table("OTHER");
    tJoiner joiner(guests);
    joiner.AddTable(other, "K", "K");
    int16_t g = 0, o = 0;
    joiner.AddField(&g, guests->TableHandle(), "");
    joiner.AddField(&o, other->TableHandle(), "");
    joiner.OpenAccess();
    tJoinResult* jr = joiner.JoinResult();
    int64_t rows = 0;
    for (int32_t n = 1, count = jr->ItemsCount(); n <= count; ++n) {
      jr->ItemGet(n);
      rows += jr->Record()->GetAsIntegerByNumber(g) + jr->Record()->GetAsIntegerByNumber(o) > 0;
    }
    if (rows != pairs) std::abort();
  }
}

void BM_SqliteJoinRead(benchmark::State& state) {
  Data& d = Shared();
  const int64_t pairs = d.Pairs();
  for (auto _ : state) {
    if (StepAll(d.Sql(), "SELECT g.rowid, o.rowid FROM g JOIN o ON g.k = o.k", 2) != pairs) std::abort();
  }
}

void BM_Projection(benchmark::State& state) {
  Data& d = Shared();
  int32_t kept = -1;
  for (auto _ : state) {
    TTabSelect1* guests = d.Db().Table("GUESTS");
    SelectKeyIn(guests, d.Db().Table("OTHER"), {"SURNAME", "NAME", "BORN"}, true, false, "", false,
                nullptr);
    kept = guests->tItemNum();
    FreeObject(guests);
  }
  state.counters["kept"] = kept;
}

void BM_SqliteWhereExists(benchmark::State& state) {
  Data& d = Shared();
  int64_t kept = -1;
  for (auto _ : state) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(d.Sql(),
                       "SELECT count(*) FROM g WHERE EXISTS (SELECT 1 FROM o WHERE o.surname = g.surname "
                       "AND o.name = g.name AND o.born = g.born)",
                       -1, &select, nullptr);
    if (sqlite3_step(select) != SQLITE_ROW) std::abort();
    kept = sqlite3_column_int64(select, 0);
    sqlite3_finalize(select);
  }
  state.counters["kept"] = static_cast<double>(kept);
}

void BM_GroupCountSum(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    TTabSelect1* big = d.Db().Table("BIG");
    Owned<tJoinResult> jr(GetJoinResult(big));
    {
      tJoinResultGroup group(jr.get());
      group.AddField(int16_t{0}, int16_t{1}, fFunNone, "");
      group.AddField(int16_t{0}, int16_t{2}, fCount, "");
      group.AddField(int16_t{0}, int16_t{2}, fSumma, "");
      group.Group();
    }
    jr->OpenAccess();
    int64_t rows = 0;
    for (int32_t n = 1, count = jr->ItemsCount(); n <= count; ++n) {
      jr->ItemGet(n);
      rows += jr->Record()->GetAsIntegerByNumber(2) > 0;
    }
    if (rows != kGroupKeys) std::abort();
    FreeObject(big);
  }
}

void BM_SqliteGroupBy(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    if (StepAll(d.Sql(), "SELECT k, count(*), sum(v) FROM b GROUP BY k", 3) != kGroupKeys) std::abort();
  }
}

}  // namespace

BENCHMARK(BM_JoinerReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteJoinRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Projection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWhereExists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupCountSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond);
KALO_RATIO("merged_join_read_vs_sqlite", "BM_JoinerReadAll", "BM_SqliteJoinRead");
KALO_RATIO("projection_three_fields_vs_sqlite_exists", "BM_Projection", "BM_SqliteWhereExists");
KALO_RATIO("merged_group_count_sum_vs_sqlite", "BM_GroupCountSum", "BM_SqliteGroupBy");
