// The road of a selection by request text over 200,000 guests, against
// SQLite preparing and running the same query:
// GUESTS: ID (long, main), HOTEL (long, key: 10 values), AGE (long, key),
//   ROOM (long, key: 500 values).
// Each turn builds the three-condition text (HOTEL = 3, AGE from 20 to 40,
// ROOM below 100), parses it, loads the factories, recovers the tree
// against the schema and applies it; SQLite prepares and steps
// "SELECT count(*) ... WHERE hotel = 3 AND age BETWEEN 20 AND 40 AND
// room < 100" with the same indexes.
// KALO_REQUEST_TEXT_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/data_layer_start.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/database_base.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/db_test_connection.h"
#include "uiframework/datasets/request_text.h"

namespace {

// Sizes the guests vector, from which both databases are filled and the expected count is taken.
const int kRecords = bench::RecordCount("KALO_REQUEST_TEXT_RECORDS", 200000);

// One generated row. The ID is not kept: it is the row's index in the vector plus 1.
struct Guest {
  int32_t hotel;
  int32_t age;
  int32_t room;
};

struct World {
  std::string root = bench::WorkFolder("requesttext");
  bench::DataLayerStart start{root};
  TSubd* db = nullptr;
  std::vector<Guest> guests;
  sqlite3* sql = nullptr;

  World() {
    // The fixed seed gives the same guests on every run, so timings and expected counts can be
    // compared between runs.
    std::mt19937 rnd(7);
    for (int i = 0; i < kRecords; ++i) {
      // Hotels run from 0 to 9, ages from 18 to 77 and rooms from 1 to 500. The braces fix the
      // order of the three draws; reordering them changes the data.
      guests.push_back(Guest{static_cast<int32_t>(rnd() % 10), static_cast<int32_t>(18 + rnd() % 60),
                             static_cast<int32_t>(1 + rnd() % 500)});
    }
    // Both functions read guests, so they may run only after the vector is filled.
    MakeDatabase();
    MakeSqlite();
  }
  ~World() { sqlite3_close(sql); }

  // Describes the schema, creates the table, loads it and only then opens the project over it.
  void MakeDatabase() {
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root + "/db");
    const auto field = [&](const char* name, DataType type, uint16_t size) {
      return dbtest::AddSchemaField(d, new tpSchemaField(d), name, "", type, size);
    };
    tpSchemaField* id = field("ID", indLongInt, 11);
    tpSchemaField* hotel = field("HOTEL", indLongInt, 11);
    tpSchemaField* age = field("AGE", indLongInt, 11);
    tpSchemaField* room = field("ROOM", indLongInt, 11);
    TSubSchema* g = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
    dbtest::Use(g, id, kSfMain | kSfUnique);
    // The three fields in the query are all keys, to match the three SQLite indexes. This order,
    // after ID, is also the order of the addresses in the loader: at[1] HOTEL, at[2] AGE, at[3]
    // ROOM.
    for (tpSchemaField* f : {hotel, age, room}) dbtest::Use(g, f, kSfKey);
    g->PutModeOpen(3);
    if (CreateTable(true, g) != 0) std::abort();
    bench::LoadTable(g, kRecords, [&](int i, const std::vector<char*>& at) {
      const Guest& guest = guests[static_cast<size_t>(i)];
      EncodeFixed32(at[0], static_cast<uint32_t>(i + 1));
      EncodeFixed32(at[1], static_cast<uint32_t>(guest.hotel));
      EncodeFixed32(at[2], static_cast<uint32_t>(guest.age));
      EncodeFixed32(at[3], static_cast<uint32_t>(guest.room));
    });
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();
  }

  void MakeSqlite() {
    const std::string file = root + "/guests.db";
    if (sqlite3_open(file.c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "CREATE TABLE guests (id INTEGER PRIMARY KEY, hotel INTEGER, age INTEGER, "
                        "room INTEGER)");
    // All rows go in as one transaction, so SQLite does not commit after each insert.
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO guests VALUES (?, ?, ?, ?)");
    for (size_t i = 0; i < guests.size(); ++i) {
      sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
      sqlite3_bind_int(insert, 2, guests[i].hotel);
      sqlite3_bind_int(insert, 3, guests[i].age);
      sqlite3_bind_int(insert, 4, guests[i].room);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
    // The indexes are made after the rows are in, which spares SQLite from updating three of them
    // at every insert.
    for (const char* column : {"hotel", "age", "room"}) {
      bench::SqlExec(sql, ("CREATE INDEX guests_" + std::string(column) + " ON guests (" + column +
                           ")").c_str());
    }
    // Gathers the statistics the query planner uses to choose among the indexes; without them it
    // works from default guesses.
    bench::SqlExec(sql, "ANALYZE");
  }

  // Counts the matches by a plain pass over the vector, independent of both engines. With 200,000
  // guests one hotel in 10, 21 ages of 60 and 99 rooms of 500 leave roughly 1,390.
  int64_t Expected() const {
    int64_t n = 0;
    for (const Guest& g : guests) {
      // The whole condition is a bool and adds 0 or 1. Both age bounds are included, as they are
      // in BETWEEN.
      n += g.hotel == 3 && g.age >= 20 && g.age <= 40 && g.room < 100;
    }
    return n;
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// The expected count is taken before the loop. Building the text is inside it, so a turn covers
// the whole way from three values to a set of records.
void BM_RequestTextThreeConditions(benchmark::State& state) {
  World& w = TheWorld();
  TDBTestConnection connection(w.db);
  const int64_t expected = w.Expected();
  for (auto _ : state) {
    std::string limits = GetSelectStr("HOTEL", slEqual, 3) +
                         GetSelectStr("AGE", slInRange, 20, 40) +
                         GetSelectStr("ROOM", slLess, 100);
    // The tree and its result are owned by the turn and freed at its end, so their release is
    // timed too.
    Owned<tRootReq> root(CreateRequest(&connection, "GUESTS", limits));
    Owned<tMAB> result(root->GetResult());
    // A fast but wrong answer must not pass as a timing, so each turn is compared with the plain
    // count, and both numbers are printed before the abort.
    if (mdbapi::ItemNum(result.get()) != expected) {
      std::fprintf(stderr, "request text: %d records, expected %lld\n", mdbapi::ItemNum(result.get()),
                   static_cast<long long>(expected));
      std::abort();
    }
  }
}
BENCHMARK(BM_RequestTextThreeConditions)->Unit(benchmark::kMillisecond);

// The statement is prepared in every turn because the other side parses its text in every turn.
void BM_SqliteThreeConditions(benchmark::State& state) {
  World& w = TheWorld();
  const int64_t expected = w.Expected();
  for (auto _ : state) {
    sqlite3_stmt* st = bench::SqlPrepare(
        w.sql,
        "SELECT count(*) FROM guests WHERE hotel = 3 AND age BETWEEN 20 AND 40 AND room < 100");
    // A count(*) without grouping yields exactly one row, even when nothing matches, so anything
    // but SQLITE_ROW is a failure.
    if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int64(st, 0) != expected) std::abort();
    sqlite3_finalize(st);
  }
}
BENCHMARK(BM_SqliteThreeConditions)->Unit(benchmark::kMillisecond);
// The names must match the registered benchmark functions.
KALO_RATIO("request_text_three_conditions_vs_sqlite", "BM_RequestTextThreeConditions",
           "BM_SqliteThreeConditions");

}  // namespace
