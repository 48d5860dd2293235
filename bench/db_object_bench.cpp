// DB objects inserted through the DB object dataset: 10,000 objects of three
// parts (a person, its document, the document's address), each posted in one
// application transaction over the three tables through the engine
// connection's table datasets (the path a record card takes) and the record
// changer, against SQLite inserting the same three rows per object in one
// transaction each (WAL, synchronous=FULL), both in the same folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/startup/subd.h"
#include "tests/support/engine_connection.h"
#include "tests/support/object_tables.h"
#include "uiframework/datasets/db_objects.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

const int kObjects = bench::RecordCount("KALO_DBOBJECT_RECORDS", 10000);

std::string Name(int i) { return "Guest " + std::to_string(i); }
std::string Number(int i) { return std::to_string(100000 + i); }
std::string City(int i) { return "City " + std::to_string(i % 97); }

// Person A with document B below it and address C below that. The address
// is the base part: the engine's table dataset joins only onto a unique key,
// so the object's rows go from the address up to its document and person.
TDBObjectSpec* MakeSpec(TObject* schema) {
  auto* spec = new TDBObjectSpec;
  spec->SetObjectName("GUEST");
  spec->SetDBSchemaSpecObject(schema);
  auto part = [&](const char* name, const char* table) {
    auto* p = new TDBObjectTablePartSpec(spec);
    p->SetName(name);
    p->SetTableName(table);
    return p;
  };
  auto link = [&](TDBObjectPartSpec* master, TDBObjectPartSpec* detail, const char* masterField,
                  const char* detailField) {
    auto* l = new TDBObjectPartLinkSpec(spec);
    l->SetMaster(master);
    l->SetDetail(detail);
    l->SetMasterFields(masterField);
    l->SetDetailFields(detailField);
  };
  TDBObjectTablePartSpec* a = part("A", "PERSON");
  TDBObjectTablePartSpec* b = part("B", "DOC");
  TDBObjectTablePartSpec* c = part("C", "ADDR");
  link(a, b, "ID", "PID");
  link(b, c, "DID", "DID");
  spec->SetBasePartSpec(c);
  spec->SetValidated(true);
  return spec;
}

void BM_DBObjectInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    int stored = 0;
    // Where SQLite writes too.
    const std::string root = bench::WorkFolder("dbobject");
    {
      EngineConnection db(root, &dbtest::DescribeObjectTables, "BENCH");
      TMeridDB_Connection* connection = db.Connection();
      StartDBObjectPartSpecs();
      StartDBObjects();
      {
        Owned<TDBObjectSpec> spec(MakeSpec(connection->DBMS()->Schema()));
        TDBObject object;
        object.SetConnection(connection);
        object.SetDBObjectSpec(spec.get());
        object.Open();
        // The keys as the key generator would give them (SQLite numbers its
        // rows likewise).
        TField* id = object.FieldByName("{A}.ID");
        TField* docId = object.FieldByName("{B}.DID");
        TField* addrId = object.FieldByName("AID");
        TField* name = object.FieldByName("{A}.NAME");
        TField* number = object.FieldByName("{B}.NUM");
        TField* city = object.FieldByName("CITY");
        state.ResumeTiming();
        for (int i = 1; i <= kObjects; ++i) {
          object.Insert();
          id->SetAsInteger(i);
          docId->SetAsInteger(i);
          addrId->SetAsInteger(i);
          name->SetAsString(Name(i));
          number->SetAsString(Number(i));
          city->SetAsString(City(i));
          object.Post();
        }
        state.PauseTiming();
        object.Close();
        Owned<TDataSet> addresses(OpenTable(connection, "ADDR"));
        stored = addresses->RecordCount();
      }
      StopDBObjects();
      StopDBObjectPartSpecs();
    }
    if (stored != kObjects) std::abort();
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
}

void BM_SqliteThreeRowInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::WorkFolder("dbobject-sqlite");
    std::filesystem::create_directories(root);
    sqlite3* db = nullptr;
    if (sqlite3_open((root + "/objects.db").c_str(), &db) != SQLITE_OK) std::abort();
    bench::SqlExec(db, "PRAGMA journal_mode=WAL");
    bench::SqlExec(db, "PRAGMA synchronous=FULL");
    bench::SqlExec(
        db, "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT NOT NULL, born INTEGER)");
    bench::SqlExec(db,
                   "CREATE TABLE doc (did INTEGER PRIMARY KEY, pid INTEGER NOT NULL, num TEXT)");
    bench::SqlExec(db, "CREATE INDEX doc_pid ON doc (pid)");
    bench::SqlExec(db, "CREATE TABLE addr (aid INTEGER PRIMARY KEY, did INTEGER, city TEXT)");
    bench::SqlExec(db, "CREATE INDEX addr_did ON addr (did)");
    sqlite3_stmt* person = bench::SqlPrepare(db, "INSERT INTO person (name) VALUES (?)");
    sqlite3_stmt* doc = bench::SqlPrepare(db, "INSERT INTO doc (pid, num) VALUES (?, ?)");
    sqlite3_stmt* addr = bench::SqlPrepare(db, "INSERT INTO addr (did, city) VALUES (?, ?)");
    auto step = [&](sqlite3_stmt* s) {
      if (sqlite3_step(s) != SQLITE_DONE) std::abort();
      sqlite3_reset(s);
    };
    state.ResumeTiming();
    for (int i = 1; i <= kObjects; ++i) {
      bench::SqlExec(db, "BEGIN");
      const std::string n = Name(i), num = Number(i), c = City(i);
      sqlite3_bind_text(person, 1, n.data(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
      step(person);
      sqlite3_bind_int64(doc, 1, sqlite3_last_insert_rowid(db));
      sqlite3_bind_text(doc, 2, num.data(), static_cast<int>(num.size()), SQLITE_TRANSIENT);
      step(doc);
      sqlite3_bind_int64(addr, 1, sqlite3_last_insert_rowid(db));
      sqlite3_bind_text(addr, 2, c.data(), static_cast<int>(c.size()), SQLITE_TRANSIENT);
      step(addr);
      bench::SqlExec(db, "COMMIT");
    }
    state.PauseTiming();
    sqlite3_finalize(person);
    sqlite3_finalize(doc);
    sqlite3_finalize(addr);
    sqlite3_close(db);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_DBObjectInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteThreeRowInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
KALO_RATIO("db_object_insert_vs_sqlite", "BM_DBObjectInsert/iterations:1",
           "BM_SqliteThreeRowInsert/iterations:1");
