// Registrations with their guests: a report of REGISTRY (100,000 rows) with
// each row's PERSON as its detail node, run by an executor over the engine
// (the database provider's builders: the detail is read by its key) into a
// memory stream without paging, one line a registration: its number and the
// guest's name. Against SQLite producing the same joined rows in the same
// order and writing the same lines.
// KALO_RWF_REPORT_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/data_layer_start.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/startup/subd.h"
#include "dbui/rwfexec/rwf_ks_exec.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

// Times a master-detail report against a SQLite join that writes the same lines. World creates and
// loads the two engine tables, opens them, then fills SQLite by the same formulas; it is built
// once, before the first timed loop, and shared. Each benchmark writes into a fresh memory stream
// per turn and afterwards checks the size of the last output, so a lost row or a wrong width stops
// the run.
const int kRecords = bench::RecordCount("KALO_RWF_REPORT_RECORDS", 100000);
constexpr int kNameWidth = 12;

std::string NameOf(int person) { return "Guest" + std::to_string(person); }

struct World {
  // start is initialized from root, so root has to stay declared before it.
  std::string root = bench::WorkFolder("rwfreport");
  bench::DataLayerStart start{root};
  TSubd* db = nullptr;
  TSubSchema* registry = nullptr;
  TSubSchema* person = nullptr;
  sqlite3* sql = nullptr;

  World() {
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root + "/db");
    auto field = dbtest::FieldAdder(d);
    tpSchemaField* id = field("ID", indLongInt, 11);
    // One schema field serves both tables: an indexed key in REGISTRY and the main key in PERSON.
    // The report's link joins on it.
    tpSchemaField* who = field("PERSON", indLongInt, 11);
    tpSchemaField* name = field("NAME", indASCII, kNameWidth);
    registry = dbtest::AddTable(d, "REGISTRY", "", kSubKindEngine);
    dbtest::Use(registry, id, kSfMain | kSfUnique);
    dbtest::Use(registry, who, kSfKey);
    person = dbtest::AddTable(d, "PERSON", "", kSubKindEngine);
    dbtest::Use(person, who, kSfMain | kSfUnique);
    dbtest::Use(person, name, kSfData);
    for (TSubSchema* t : {registry, person}) {
      t->PutModeOpen(3);
      if (CreateTable(true, t) != 0) std::abort();
    }
    // A guest stays about twice; registrations are in number order.
    const int persons = kRecords / 2 + 1;
    // The pointers in at follow the order of the Use calls: at[0] is ID and at[1] is PERSON.
    bench::LoadTable(registry, kRecords, [](int i, const std::vector<char*>& at) {
      EncodeFixed32(at[0], static_cast<uint32_t>(i + 1));
      // The modulus repeats the value of persons, which a lambda without captures cannot read; the
      // two must stay equal so that each registration finds its guest. Row 0 gets person 1, and
      // row 7 gets 55433 % 50001 + 1 = 5433. With 100,000 rows all guests occur twice except two,
      // who occur once.
      EncodeFixed32(at[1], static_cast<uint32_t>((i * 7919) % (kRecords / 2 + 1) + 1));
    });
    bench::LoadTable(person, persons, [](int i, const std::vector<char*>& at) {
      EncodeFixed32(at[0], static_cast<uint32_t>(i + 1));
      const std::string n = NameOf(i + 1);
      // Zeros fill the rest of the field. The name must fit in kNameWidth: "Guest50001", the
      // longest by default, takes 10 of the 12 bytes.
      std::memset(at[1], 0, kNameWidth);
      std::memcpy(at[1], n.data(), n.size());
    });
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();

    if (sqlite3_open((root + "/hotel.db").c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "CREATE TABLE registry (id INTEGER PRIMARY KEY, person INTEGER)");
    bench::SqlExec(sql, "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT)");
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* r = bench::SqlPrepare(sql, "INSERT INTO registry VALUES (?, ?)");
    for (int i = 0; i < kRecords; ++i) {
      sqlite3_bind_int(r, 1, i + 1);
      // The same formula as in the engine load, so both sides join the same pairs.
      sqlite3_bind_int(r, 2, (i * 7919) % persons + 1);
      sqlite3_step(r);
      sqlite3_reset(r);
    }
    sqlite3_finalize(r);
    sqlite3_stmt* p = bench::SqlPrepare(sql, "INSERT INTO person VALUES (?, ?)");
    for (int i = 0; i < persons; ++i) {
      const std::string n = NameOf(i + 1);
      sqlite3_bind_int(p, 1, i + 1);
      // SQLITE_TRANSIENT makes SQLite copy the text; the binding outlasts the reset, while n ends
      // with this turn.
      sqlite3_bind_text(p, 2, n.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(p);
      sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    bench::SqlExec(sql, "COMMIT");
  }
  ~World() { sqlite3_close(sql); }
};

World& TheWorld() {
  static World world;
  return world;
}

// Adds one column to the line. The columns come out in the order of the calls, and width counts
// towards the output size checked at the end.
void AddValue(tFFStr* line, tFDItem* node, const char* field, uint8_t width) {
  auto* f = new tRFValue();
  f->SrcNode = f->ManNode = node;
  f->SrcFName = field;
  f->EventType = neNewCurRec;
  f->VisLen = width;
  line->AddField(f);
}

void BM_RwfRegistryWithPersons(benchmark::State& state) {
  World& w = TheWorld();
  tFSCol report;
  report.Flags = efNoPaging;
  tFDCollection* nodes = report.Nodes();
  // The nodes form a chain: a root without a parent, REGISTRY under it, and PERSON under REGISTRY.
  nodes->AddNode(new tFDItem(nodes, nullptr, NewTransInfo(1)));
  PTransferInfo top = NewTransInfo(1);
  top->Items[0].Table = w.registry;
  tFDItem* registry = nodes->AddNode(new tFDItem(nodes, nodes->Item(0), top));
  // The link names the join field on both sides, the registration's PERSON and the guest's PERSON,
  // with -1 in the places not used. The numbers are looked up by name, so they follow a change in
  // field order.
  PTransferInfo link = NewTransInfo(2);
  link->Items[0] = {w.registry, -1, static_cast<int16_t>(mdbapi::FieldNum(w.registry, "PERSON"))};
  link->Items[1] = {w.person, static_cast<int16_t>(mdbapi::FieldNum(w.person, "PERSON")), -1};
  tFDItem* person = nodes->AddNode(new tFDItem(nodes, registry, link));
  auto* line = report.AddLine(new tFFStr());
  AddValue(line, registry, "ID", 11);
  AddValue(line, person, "NAME", kNameWidth);
  // report is declared before exec and so is destroyed after it, which matters because exec is
  // given its address.
  Owned<tRWFExec> exec(CreateRWFExec(nullptr));
  exec->SetReport(&report, false);
  // Preparation is done once, outside the timing; the loop repeats only StartExec and Execute.
  exec->PrepareExec();
  int64_t size = 0;
  for (auto _ : state) {
    TMemoryStream out;
    // The stream lives for one turn, so Output has to be set again before each start.
    exec->Output = &out;
    exec->StartExec();
    exec->Execute();
    size = out.Size();
  }
  // A line takes 11 + 12 + 2 = 25 bytes, which makes 2,500,000 for 100,000 rows.
  if (size != static_cast<int64_t>(kRecords) * (11 + kNameWidth + 2)) std::abort();
}
BENCHMARK(BM_RwfRegistryWithPersons)->Unit(benchmark::kMillisecond);

void BM_SqliteRegistryWithPersons(benchmark::State& state) {
  World& w = TheWorld();
  int64_t size = 0;
  for (auto _ : state) {
    TMemoryStream out;
    // Preparing and finalizing the statement are part of the timed work here. ORDER BY gives the
    // lines in registration order, as the report does.
    sqlite3_stmt* st = bench::SqlPrepare(
        w.sql,
        "SELECT r.id, p.name FROM registry r JOIN person p ON p.id = r.person ORDER BY r.id");
    char line[64];
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Both columns are padded on the right to the report's widths, so each line is 25 bytes long
      // and fits the buffer. n leaves out the closing zero, so only the text is written.
      const int n = std::snprintf(line, sizeof line, "%-11d%-*s\r\n", sqlite3_column_int(st, 0),
                                  kNameWidth,
                                  reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      out.WriteBuffer(line, n);
    }
    sqlite3_finalize(st);
    size = out.Size();
  }
  if (size != static_cast<int64_t>(kRecords) * (11 + kNameWidth + 2)) std::abort();
}
BENCHMARK(BM_SqliteRegistryWithPersons)->Unit(benchmark::kMillisecond);
KALO_RATIO("rwf_report_vs_sqlite", "BM_RwfRegistryWithPersons", "BM_SqliteRegistryWithPersons");

}  // namespace
