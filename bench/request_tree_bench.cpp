// A five-condition AND request over 200,000 guests against SQLite running
// the same conditions with the same indexes:
// GUESTS: ID (long, main), HOTEL (long, key: 10 values), ARR (date, key),
//   NAME (text 20, key), CAT (code of 3 levels, key), ROOM (long, key);
// ROOMS: ROOM (long, main), FLOOR (long, key); CAT: the codifier of CAT.
// The request: HOTEL = 3, ARR in March to June, NAME matching "P*", ROOM in
// the list of the rooms on floor 2, CAT in the branch of code 1. SQLite:
// the same columns and indexes, with the room list as a sub-select.
// KALO_REQUEST_TREE_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/dates/sdate.h"
#include "core/text/codes.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/code_table.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_def.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace {

// Applies to the guests alone; the number of rooms stays at kRooms.
const int kRecords = bench::RecordCount("KALO_REQUEST_TREE_RECORDS", 200000);
// Rooms are numbered from 1 to 500, and room r has its floor at floors[r - 1].
constexpr int kRooms = 500;
// Four of the ten names begin with P, so the name condition keeps about 40 percent of the guests.
const char* const kNames[] = {"Petrov", "Ivanov", "Sidorov", "Popov", "Pavlov", "Smirnov", "Orlov",
                              "Belov", "Panin", "Zaitsev"};
// The branch of code 1 is made up of 1, 1.1, 1.2 and 1.2.1, four of the seven. Each code stands
// after its parent, and the codifier is filled in this order.
const char* const kCodes[] = {"1", "1.1", "1.2", "1.2.1", "2", "2.1", "3"};
// Field numbers in GUESTS, counted from 1. They must follow the order of the Use calls in
// MakeDatabase; the loader's addresses have the same order but count from 0, so gCategory is 5 and
// its address is at[4].
enum : int16_t { gId = 1, gHotel, gArrival, gName, gCategory, gRoom };
// The same for ROOMS: the room is field 1 and its floor field 2.
enum : int16_t { rRoom = 1, rFloor };

// One generated row, from which both databases and the expected count are made. name and category
// point into the constant arrays above, so they stay valid for the whole run.
struct Guest {
  int32_t hotel;
  SDate arrival;
  const char* name;
  const char* category;
  int32_t room;
};

// Turns a dotted code into its stored form of three levels. The buffer is one byte longer than the
// code and starts zeroed. A text that cannot be converted aborts the run.
std::string CodeBytes(const char* text) {
  std::string b(4, '\0');
  if (!StrToCode(text, 3, reinterpret_cast<uint8_t*>(b.data()))) std::abort();
  return b;
}

// Starts the data layer by hand, generates the guests and floors, and loads them into the engine
// and into SQLite. The destructor takes the pieces down again, with the work folder last.
struct World {
  std::string root = bench::WorkFolder("requesttree");
  tKsContextRef context = nullptr;
  tDBMaster* master = nullptr;
  TSubd* db = nullptr;
  std::vector<Guest> guests;
  std::vector<int16_t> floors;
  SDate from = DMYtoDate(1, 3, 2026);
  SDate to = DMYtoDate(30, 6, 2026);
  sqlite3* sql = nullptr;

  // The context, the master object and the transaction manager are set up before any table is
  // touched; the random data comes next, since both loading functions read it.
  World() {
    std::filesystem::create_directories(root + "/db");
    context = bench::StartApiContext(root, kKsModeTransactions);
    master = new tDBMaster();
    PDBApp = master;
    ResetTransMan();
    // The seed is fixed, so every run gets the same rows. Floors are drawn before guests from the
    // same generator; changing that order changes all the data.
    std::mt19937 rnd(42);
    // Floors run from 1 to 10, so about 50 of the 500 rooms lie on floor 2.
    for (int i = 0; i < kRooms; ++i) floors.push_back(static_cast<int16_t>(rnd() % 10 + 1));
    for (int i = 0; i < kRecords; ++i) {
      // Arrivals fall on any day of 2026, from 1 January plus 0 to 364 days. Room numbers start at
      // 1 to match the ROOMS table.
      guests.push_back(Guest{static_cast<int32_t>(rnd() % 10),
                             static_cast<SDate>(DMYtoDate(1, 1, 2026) + rnd() % 365),
                             kNames[rnd() % std::size(kNames)], kCodes[rnd() % std::size(kCodes)],
                             static_cast<int32_t>(rnd() % kRooms + 1)});
    }
    MakeDatabase();
    MakeSqlite();
  }
  // The order matters: SQLite closes its file and the context is shut before the folder that holds
  // the files is removed. PDBApp is cleared so that it does not keep the address of the freed
  // master.
  ~World() {
    sqlite3_close(sql);
    ResetTransMan();
    FreeObject(master);
    PDBApp = nullptr;
    ksShut(context);
    std::filesystem::remove_all(root);
  }

  // Builds one schema with three tables. GUESTS and ROOMS are bulk loaded before the project is
  // opened; CAT is filled afterwards through its table object.
  void MakeDatabase() {
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root + "/db");
    const auto field = [&](const char* name, DataType type, uint16_t size) {
      return dbtest::AddSchemaField(d, new tpSchemaField(d), name, "", type, size);
    };
    tpSchemaField* id = field("ID", indLongInt, 11);
    tpSchemaField* hotel = field("HOTEL", indLongInt, 11);
    tpSchemaField* arrival = field("ARR", indDate, 10);
    tpSchemaField* name = field("NAME", indASCII, 20);
    // PutCharacteristic is called on the special field class, hence the cast, which relies on
    // AddSchemaField handing back the object it was given.
    auto* category = static_cast<TpSchemaSpecField*>(
        dbtest::AddSchemaField(d, new TpSchemaSpecField(d), "CAT", "", indCode, 3));
    category->PutCharacteristic(1);
    tpSchemaField* sign = field("SIGN", indByte, 3);
    // This one field serves both GUESTS and ROOMS, as the CAT field serves GUESTS and the
    // codifier.
    tpSchemaField* room = field("ROOM", indLongInt, 11);
    tpSchemaField* floor = field("FLOOR", indLongInt, 11);
    TSubSchema* g = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
    dbtest::Use(g, id, kSfMain | kSfUnique);
    // The cast gives all the elements of the braced list one type, without which the loop would
    // not compile. The order sets field numbers 2 to 6 of GUESTS.
    for (tpSchemaField* f : {hotel, arrival, name, static_cast<tpSchemaField*>(category), room}) {
      dbtest::Use(g, f, kSfKey);
    }
    TSubSchema* r = dbtest::AddTable(d, "ROOMS", "", kSubKindEngine);
    dbtest::Use(r, room, kSfMain | kSfUnique);
    dbtest::Use(r, floor, kSfKey);
    TSubSchema* c = dbtest::AddTable(d, "CAT", "", kSubKindEngine);
    dbtest::Use(c, category, kSfMain | kSfUnique);
    dbtest::Use(c, sign, kSfKey | kSfCodeService);
    for (TSubSchema* t : {g, r, c}) {
      t->PutModeOpen(3);
      if (CreateTable(true, t) != 0) std::abort();
    }
    // The tables are loaded into their permanent parts with their indexes
    // built, as a table stands after maintenance.
    bench::LoadTable(r, kRooms, [&](int i, const std::vector<char*>& at) {
      EncodeFixed32(at[0], static_cast<uint32_t>(i + 1));
      EncodeFixed32(at[1], static_cast<uint32_t>(floors[static_cast<size_t>(i)]));
    });
    bench::LoadTable(g, kRecords, [&](int i, const std::vector<char*>& at) {
      const Guest& guest = guests[static_cast<size_t>(i)];
      EncodeFixed32(at[0], static_cast<uint32_t>(i + 1));
      EncodeFixed32(at[1], static_cast<uint32_t>(guest.hotel));
      // A date is stored in two bytes; DateLimit encodes its bounds the same way.
      EncodeFixed16(at[2], guest.arrival);
      // Copies the letters without a terminator. The longest name has 7 characters and the field
      // holds 20.
      std::memcpy(at[3], guest.name, std::strlen(guest.name));
      const std::string code = CodeBytes(guest.category);
      // Only the three level bytes are stored; the fourth byte of the buffer is left out.
      std::memcpy(at[4], code.data(), 3);
      EncodeFixed32(at[5], static_cast<uint32_t>(guest.room));
    });
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();
    // Adds the seven codes one record at a time: the domain is cleared, the code set as field 1,
    // and the record added.
    for (const char* code : kCodes) {
      tTabSelect* t = Table("CAT");
      t->ClearDomain();
      t->Record()->SetField(1, CodeBytes(code).data());
      t->AddDomain();
    }
  }
  // Gives null when the named table is not a tTabSelect.
  tTabSelect* Table(const char* name) { return dynamic_cast<tTabSelect*>(db->GetSubNotVirtTable(name)); }

  void MakeSqlite() {
    const std::string file = root + "/guests.db";
    if (sqlite3_open(file.c_str(), &sql) != SQLITE_OK) std::abort();
    Exec("CREATE TABLE guests (id INTEGER PRIMARY KEY, hotel INTEGER, arr INTEGER, name TEXT, "
         "cat TEXT, room INTEGER)");
    Exec("CREATE TABLE rooms (room INTEGER PRIMARY KEY, floor INTEGER)");
    // One transaction covers the rows of both tables, which saves a commit per insert.
    Exec("BEGIN");
    sqlite3_stmt* insert = Prepare("INSERT INTO guests VALUES (?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < guests.size(); ++i) {
      const Guest& g = guests[i];
      sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
      sqlite3_bind_int(insert, 2, g.hotel);
      // The date is stored as its day number, so BETWEEN compares plain integers.
      sqlite3_bind_int(insert, 3, g.arrival);
      // SQLITE_STATIC tells SQLite not to copy the text, which holds because the names and codes
      // are string literals.
      sqlite3_bind_text(insert, 4, g.name, -1, SQLITE_STATIC);
      // SQLite keeps the code as dotted text, not as level bytes; its query therefore finds the
      // branch by text patterns.
      sqlite3_bind_text(insert, 5, g.category, -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 6, g.room);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    insert = Prepare("INSERT INTO rooms VALUES (?, ?)");
    for (int i = 0; i < kRooms; ++i) {
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_int(insert, 2, floors[static_cast<size_t>(i)]);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
    // Gives SQLite one index for each key field of GUESTS, built after the rows are loaded.
    for (const char* column : {"hotel", "arr", "name", "cat", "room"}) {
      Exec(("CREATE INDEX guests_" + std::string(column) + " ON guests (" + column + ")").c_str());
    }
    Exec("CREATE INDEX rooms_floor ON rooms (floor)");
    // Gives the planner statistics on all the indexes, so it can pick the most selective one to
    // start from.
    Exec("ANALYZE");
  }
  void Exec(const char* text) { bench::SqlExec(sql, text); }
  sqlite3_stmt* Prepare(const char* text) { return bench::SqlPrepare(sql, text); }
  // What both sides must find.
  int64_t Expected() const {
    int64_t n = 0;
    // With 200,000 guests the conditions keep about 1 in 10, 122 days of 365, 4 names in 10, 1
    // floor in 10 and 4 codes of 7, which leaves roughly 150 records.
    for (const Guest& g : guests) {
      const std::string cat = g.category;
      // rfind with position 0 can match only at the start, so it is a prefix test. The dot in the
      // prefix keeps a code such as 10 out of the branch of 1.
      n += g.hotel == 3 && g.arrival >= from && g.arrival <= to && g.name[0] == 'P' &&
           floors[static_cast<size_t>(g.room - 1)] == 2 && (cat == "1" || cat.rfind("1.", 0) == 0);
    }
    return n;
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// Wraps a value in the same four-byte form the loader writes.
tLimit* LongLimit(int32_t v) {
  char b[4];
  EncodeFixed32(b, static_cast<uint32_t>(v));
  return NewVLimit(0, indLongInt, 0, b);
}
tLimit* DateLimit(SDate v) {
  char b[2];
  EncodeFixed16(b, v);
  return NewVLimit(0, indDate, 0, b);
}
// The buffer holds the 20 characters of the field and a closing zero. The copy is not bounded, so
// the text must not be longer than 20 characters.
tLimit* TextLimit(const char* text) {
  std::string b(21, '\0');
  std::memcpy(b.data(), text, std::strlen(text));
  return NewVLimit(0, indASCII, 20, b.data());
}

// The request tree is built and validated once; a turn times GetResult and the release of its
// result.
void BM_RequestTreeFiveConditions(benchmark::State& state) {
  World& w = TheWorld();
  TSchemaDef* schema = w.db->Schema();
  TSubSchema* guests = schema->FindSubSchemaAddr("GUESTS");
  TSubSchema* rooms = schema->FindSubSchemaAddr("ROOMS");
  // Holds the rooms on floor 2, selected once before the loop. It is declared before root and so
  // outlives the limit that is given its pointer.
  Owned<tMAB> floor2(mdbapi::GetRecRelTable(rooms));
  const int32_t two = 2;
  // Select takes the value by address, which is why the floor number is a named variable.
  mdbapi::Select(floor2.get(), opAnd, slEqual, rFloor, &two, nullptr);
  Owned<tRootReq> root(new tRootReq(0, false, opAnd, guests));
  // One node per condition, in the order hotel, arrival, name, room, category. They all hang
  // directly under the AND root, so a guest must meet all five.
  for (tRequest* node : std::initializer_list<tRequest*>{
           new tLimitReq(0, slEqual, gHotel, LongLimit(3), nullptr, nullptr),
           new tLimitReq(0, slInRange, gArrival, DateLimit(w.from), DateLimit(w.to), nullptr),
           new tLimitReq(0, slWildCard, gName, TextLimit("P*"), nullptr, nullptr),
           new tLimitReq(0, slInList, gRoom, NewVSetLimit(lfVirtual, rooms, "ROOM", floor2.get()),
                         nullptr, nullptr),
           new tLimitReq(0, slRootAll, gCategory, NewVLimit(0, indCode, 3, CodeBytes("1").data()),
                         nullptr, nullptr)}) {
    root->InsertBefore(node, nullptr);
  }
  // The tree is checked against the schema's fields once, before the first GetResult; a refused
  // tree ends the run.
  if (!root->ValidateRequest()) std::abort();
  const int64_t expected = w.Expected();
  for (auto _ : state) {
    Owned<tMAB> result(root->GetResult());
    if (mdbapi::ItemNum(result.get()) != expected) std::abort();
  }
}
BENCHMARK(BM_RequestTreeFiveConditions)->Unit(benchmark::kMillisecond);

void BM_SqliteFiveConditions(benchmark::State& state) {
  World& w = TheWorld();
  // Prepared once, as the tree on the other side is built once. GLOB is case-sensitive, so 'P*'
  // can be answered from a range of the name index, which LIKE does not allow by default.
  sqlite3_stmt* st = w.Prepare(
      "SELECT count(*) FROM guests WHERE hotel = 3 AND arr BETWEEN ? AND ? AND name GLOB 'P*' "
      "AND room IN (SELECT room FROM rooms WHERE floor = 2) AND (cat = '1' OR cat GLOB '1.*')");
  // Bound a single time: sqlite3_reset keeps the bindings, so every turn runs with the same dates.
  sqlite3_bind_int(st, 1, w.from);
  sqlite3_bind_int(st, 2, w.to);
  const int64_t expected = w.Expected();
  for (auto _ : state) {
    if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int64(st, 0) != expected) std::abort();
    // Without the reset the next step would report the end of the query instead of running it
    // again.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteFiveConditions)->Unit(benchmark::kMillisecond);
KALO_RATIO("request_tree_five_conditions_vs_sqlite", "BM_RequestTreeFiveConditions",
           "BM_SqliteFiveConditions");

}  // namespace
