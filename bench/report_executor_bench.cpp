// The guest list: a report of two levels (the root and GUESTS) runs over
// every record of a 100,000-record engine table into a memory stream, each
// guest a line of its number and room, without paging; a data provider of
// the kind the database-bound library installs reads the table in order.
// Against SQLite selecting the same rows and writing the same lines with
// snprintf into the same kind of stream.
// KALO_REPORT_EXECUTOR_RECORDS sets another record count for a quick run.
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
#include "core/bus/bus.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/reports/rwf_exec.h"

namespace {

// Both loaders and both size checks use this one count, so a run with another count stays
// consistent on the two sides.
const int kRecords = bench::RecordCount("KALO_REPORT_EXECUTOR_RECORDS", 100000);

// Holds the same rows twice, in an engine table and in an SQLite file under one work folder. root
// is declared before start because members are initialised in declaration order and start is built
// from root.
struct World {
  std::string root = bench::WorkFolder("reportexec");
  bench::DataLayerStart start{root};
  TSubd* db = nullptr;
  TSubSchema* guests = nullptr;
  sqlite3* sql = nullptr;

  World() {
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root + "/db");
    tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
    tpSchemaField* room =
        dbtest::AddSchemaField(d, new tpSchemaField(d), "ROOM", "", indLongInt, 11);
    guests = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
    // The order of the Use calls is the order of the field addresses the loader gets below: at[0]
    // is ID and at[1] is ROOM.
    dbtest::Use(guests, id, kSfMain | kSfUnique);
    dbtest::Use(guests, room, kSfData);
    guests->PutModeOpen(3);
    // The table has to exist before LoadTable fills it, and it is loaded before the project is
    // opened over the schema. A failed step aborts, since timings over a half-built world would
    // mean nothing.
    if (CreateTable(true, guests) != 0) std::abort();
    // The callback gets i from 0, while IDs start at 1. Row 0 becomes ID 1, ROOM 100; row 399 has
    // ROOM 499, and row 400 starts again at ROOM 100.
    bench::LoadTable(guests, kRecords, [](int i, const std::vector<char*>& at) {
      EncodeFixed32(at[0], static_cast<uint32_t>(i + 1));
      EncodeFixed32(at[1], static_cast<uint32_t>(100 + i % 400));
    });
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();

    if (sqlite3_open((root + "/guests.db").c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "CREATE TABLE guests (id INTEGER PRIMARY KEY, room INTEGER)");
    // One transaction encloses all the inserts; without it SQLite would commit after every row.
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO guests VALUES (?, ?)");
    // The values follow the same formulas as in the loader above; the two must change together.
    for (int i = 0; i < kRecords; ++i) {
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_int(insert, 2, 100 + i % 400);
      sqlite3_step(insert);
      // A stepped statement has to be reset before it can take new bindings and run again.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
  }
  ~World() { sqlite3_close(sql); }
};

// The world is built on the first call, which the benchmarks make before their timed loops, and is
// then shared by both.
World& TheWorld() {
  static World world;
  return world;
}

// Reads the node's table record by record through the table object's
// read-ahead view, as a sequential scan of the provider does.
struct Provider {
  // The provider frees the table object in its destructor, so it must outlive any run of the
  // executor whose handlers point to it.
  Provider() : table(dynamic_cast<tTabSelect*>(TheWorld().db->GetSubTable("GUESTS"))) {}
  ~Provider() { FreeObject(table); }
  tTabSelect* table;
  // Number of the last record read, counted from 1; 0 means that the scan has not begun.
  int32_t next = 0;
  int32_t count = 0;
  // Runs for an item the executor makes and hooks the three data handlers onto it. An item whose
  // node has no table gets none. The handlers share one Provider and so one read position, which
  // suits a report with a single table node.
  static void ItemMade(void* self, TComEvent& event) {
    auto* item = static_cast<tEvent_ItemMade*>(event.Data)->Item;
    if (item->Node->Table() == nullptr) return;
    InstallEventHandler(item, kEvItemBuild, ProcToEventHandler(self, &Build));
    InstallEventHandler(item, kEvItemScan, ProcToEventHandler(self, &Scan));
    InstallEventHandler(item, kEvItemFieldAddr, ProcToEventHandler(self, &FieldAddr));
  }
  // Rewinds the scan and takes the record count afresh, so that each timed run reads the table
  // from its first record.
  static void Build(void* self, TComEvent&) {
    auto* p = static_cast<Provider*>(self);
    p->next = 0;
    p->count = p->table->tItemNum();
  }
  // Moves one record on and tells the executor where the scan stands. With count 2, the first call
  // reads record 1 with both flags false, the second reads record 2 and sets LastRecord, and a
  // third sets NoRecord and reads nothing. On an empty table both flags are set at once.
  static void Scan(void* self, TComEvent& event) {
    auto* p = static_cast<Provider*>(self);
    auto* data = static_cast<tEvent_ItemScan*>(event.Data);
    data->NoRecord = p->next >= p->count;
    if (!data->NoRecord) p->table->ItemGet(++p->next);
    data->LastRecord = p->next >= p->count;
  }
  // The address points into the table's current record, so it belongs to the record the last Scan
  // read.
  static void FieldAddr(void* self, TComEvent& event) {
    auto* data = static_cast<tEvent_ItemFieldAddr*>(event.Data);
    data->Address = static_cast<Provider*>(self)->table->Record()->GetFieldAddr(
        static_cast<int16_t>(data->Field));
  }
};

// A long integer field of the node's current record, as the report output
// reads one: through the field-address event.
class tLongState : public tFFElDS {
 public:
  tLongState(tRWFExec* exec, tARField* field, int number) : tFFElDS(exec, field), number_(number) {}
  // Asks for the field's address anew for each record and decodes the four bytes that the loader
  // wrote with EncodeFixed32.
  void Fill() override {
    auto* f = static_cast<tARFDBField*>(Field);
    Text = std::to_string(
        static_cast<int32_t>(DecodeFixed32(f->SrcNode->RunItem->FieldAddr(number_))));
  }

 private:
  int number_;
};
class tLongField : public tARFDBField {
  KALO_CLASS(tLongField, tARFDBField)
 public:
  tFFElDS* CreateState(tRWFExec* Exec) override {
    // The field name is turned into a number once per state, so Fill does no look-up by name.
    // SrcNode and SrcFName must be set before this is called.
    return new tLongState(Exec, this, mdbapi::FieldNum(SrcNode->Table(), SrcFName));
  }
};

void BM_ReportGuestList(benchmark::State& state) {
  World& w = TheWorld();
  tFSCol report;
  report.Flags = efNoPaging;
  tFDCollection* nodes = report.Nodes();
  // The root node has no parent; the guests node below is hung under it as Item(0), so the root
  // must be added first.
  nodes->AddNode(new tFDItem(nodes, nullptr, NewTransInfo(1)));
  PTransferInfo path = NewTransInfo(1);
  path->Items[0].Table = w.guests;
  tFDItem* guests = nodes->AddNode(new tFDItem(nodes, nodes->Item(0), path));
  auto* line = report.AddLine(new tFFStr());
  // These widths make up the fixed line length checked after each run.
  for (auto [name, width] : {std::pair{"ID", 11}, {"ROOM", 6}}) {
    auto* f = new tLongField();
    f->SrcNode = f->ManNode = guests;
    f->SrcFName = name;
    f->EventType = neNewCurRec;
    f->VisLen = static_cast<uint8_t>(width);
    line->AddField(f);
  }
  // Declared before exec and therefore destroyed after it, as the executor's handlers hold its
  // address.
  Provider provider;
  tRWFExec exec;
  // Installed ahead of SetReport and PrepareExec, so that the handler is in place when items are
  // made.
  InstallEventHandler(&exec, kEvItemMade, ProcToEventHandler(&provider, &Provider::ItemMade));
  exec.SetReport(&report, false);
  exec.PrepareExec();
  // The report is set and prepared once; a turn covers only StartExec and Execute. Output is set
  // again each time because the stream lives for one turn.
  for (auto _ : state) {
    TMemoryStream out;
    exec.Output = &out;
    exec.StartExec();
    exec.Execute();
    // A line is 11 + 6 characters and a two-byte line end, 19 bytes; 100,000 records give
    // 1,900,000 bytes. A missing or doubled record changes the total.
    if (out.Size() != static_cast<int64_t>(kRecords) * 19) std::abort();
  }
}
BENCHMARK(BM_ReportGuestList)->Unit(benchmark::kMillisecond);

void BM_SqliteGuestList(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    TMemoryStream out;
    // id is the INTEGER PRIMARY KEY, so SQLite walks the table in this order without a sort.
    sqlite3_stmt* st = bench::SqlPrepare(w.sql, "SELECT id, room FROM guests ORDER BY id");
    char line[64];
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Left-aligned padding gives the report's columns. n leaves out the terminating zero, so
      // just the 19 characters reach the stream.
      const int n = std::snprintf(line, sizeof line, "%-11d%-6d\r\n", sqlite3_column_int(st, 0),
                                  sqlite3_column_int(st, 1));
      out.WriteBuffer(line, n);
    }
    sqlite3_finalize(st);
    if (out.Size() != static_cast<int64_t>(kRecords) * 19) std::abort();
  }
}
BENCHMARK(BM_SqliteGuestList)->Unit(benchmark::kMillisecond);
KALO_RATIO("report_executor", "BM_ReportGuestList", "BM_SqliteGuestList");

}  // namespace
