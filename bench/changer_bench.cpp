// Registration cards posted through the record changer: 100,000 adds and
// then 100,000 edits of a 20-field engine table with technical fields and a
// control sum, in application transactions of 1,000, against SQLite
// inserting and then updating the same rows in transactions of 1,000 (WAL,
// synchronous=FULL). Both sides take their values from one helper.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/rcv.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace {

// Each benchmark prepares a new data folder with the timer paused, times two rounds over cards 1
// to kRecords, then pauses again to close and delete everything. Round 0 adds the cards and round
// 1 edits them; the round number also enters TextValue and NumberValue, so an edit stores
// something different from the add. The engine side builds its table from Schema and fills the
// changer's image through Write, using the field numbers kept in Fields. The SQLite side binds the
// same values to two prepared statements. Round 1 finds its cards by number, so it depends on
// round 0 having stored them all.
const int kRecords = bench::RecordCount("KALO_CHANGER_RECORDS", 100000);
constexpr int kPerTransaction = 1000;
// The user's fields besides ID: 7 texts and 6 numbers.
constexpr int kTexts = 7;
constexpr int kNumbers = 6;

// These names serve both as engine field names and as SQLite column names, so the two tables stay
// alike.
std::string TextName(int f) { return "T" + std::to_string(f); }
std::string NumberName(int f) { return "N" + std::to_string(f); }
// The value of text field f of card i (edits use round 1).
std::string TextValue(int i, int f, int round) {
  // Card 5, field 2 gives "Card 5/2" when added and "Card 5/2 upd" when edited. The longest text
  // at 100,000 cards, "Card 100000/6 upd", has 17 characters and fits the 30 given to the field.
  return "Card " + std::to_string(i) + "/" + std::to_string(f) + (round ? " upd" : "");
}
// Card 2, field 3 gives 62 + 3 = 65 in round 0 and 72 in round 1.
int32_t NumberValue(int i, int f, int round) { return i * 31 + f + round * 7; }

// Declares 20 fields: ID, 7 texts, 6 numbers and 6 technical ones. The SQLite table has as many
// columns, so a field added here needs a column, a mark and a bind there too.
TSchemaDef* Schema(const std::string& folder) {
  auto* d = new TSchemaDef;
  d->PutDataBaseName("BENCH");
  d->PutDataBasePath(folder);
  TSubSchema* t = dbtest::AddTable(d, "CARDS", "", kSubKindEngine);
  t->PutModeOpen(7);
  dbtest::Use(t, dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11),
              kSfMain | kSfUnique | kSfAutoAssign);
  for (int f = 0; f < kTexts; ++f) {
    dbtest::Use(t, dbtest::AddSchemaField(d, new tpSchemaField(d), TextName(f), "", indASCII, 30),
                kSfData);
  }
  for (int f = 0; f < kNumbers; ++f) {
    dbtest::Use(t,
                dbtest::AddSchemaField(d, new tpSchemaField(d), NumberName(f), "", indLongInt, 11),
                kSfData);
  }
  // Write never touches these six; the benchmark gives them no values of its own.
  const struct {
    const char* name;
    DataType type;
  } tech[] = {{"ДатаПост.", indDate},  {"ВремяПост.", indTime}, {"КтоВвел", indLargeInt},
              {"ДатаИзмен.", indDate}, {"ВремяИзмен", indTime}, {"КонтрСумма", indByte}};
  for (const auto& f : tech) {
    dbtest::Use(t, dbtest::AddSchemaField(d, new tpSchemaField(d), f.name, "", f.type, 11),
                kSfData);
  }
  return d;
}

// The image's field numbers, found once as a form binds its fields when it
// opens (SQLite binds by position likewise).
struct Fields {
  explicit Fields(tIARecord* image) : Id(image->FieldFromName("ID")) {
    // Position f in the array stands for TextName(f), which lets Write pair the number with the
    // value of the same f.
    for (int f = 0; f < kTexts; ++f) Texts[f] = image->FieldFromName(TextName(f));
    for (int f = 0; f < kNumbers; ++f) Numbers[f] = image->FieldFromName(NumberName(f));
  }
  int16_t Id;
  int16_t Texts[kTexts];
  int16_t Numbers[kNumbers];
};

// Fills the image between Start_Change_Rec and Finish_Change_Rec. The ID is set only when adding;
// an edit keeps the key of the record it was started on.
void Write(tIARecord* image, const Fields& fields, int i, int round) {
  // The card's number is its key, as the key generator would give it.
  if (round == 0) image->SetAsIntegerByNumber(fields.Id, i);
  for (int f = 0; f < kTexts; ++f) {
    const int16_t n = fields.Texts[f];
    image->SetAsStringByNumber(n, TextValue(i, f, round));
    // The edit mark is OR-ed in so that the other bits already set for the field survive.
    image->SetSpecific(n, image->FieldSpecific(n) | kSpecEdit);
  }
  for (int f = 0; f < kNumbers; ++f) {
    const int16_t n = fields.Numbers[f];
    image->SetAsIntegerByNumber(n, NumberValue(i, f, round));
    image->SetSpecific(n, image->FieldSpecific(n) | kSpecEdit);
  }
}

// Setup and teardown run with the timer paused, so the time covers the transactions, the changer
// calls and the building of the values.
void BM_ChangerAddEdit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::WorkFolder("changer");
    std::filesystem::create_directories(root + "/db");
    // A station with transactions, as the program starts one.
    tKsContextRef context = bench::StartApiContext(root, kKsModeTransactions);
    PDBApp = new tDBMaster();
    ResetTransMan();
    TSchemaDef* schema = Schema(root + "/db");
    CreateTable(true, schema->get_SubSchema(0));
    TSubd* db = ProjectOpenBySchema(schema, true, "", 0);
    auto* table = dynamic_cast<tTabSelect*>(db->GetSubNotVirtTable("CARDS"));
    tChangerBase* changer = CreateChanger(table);
    changer->Rights = 7;
    // Empty until the first card is started, because the numbers are looked up in the changer's
    // own image. That single lookup falls inside the timed part.
    std::optional<Fields> fields;
    state.ResumeTiming();
    for (int round = 0; round < 2; ++round) {
      // This loop has no step of its own: the inner loop advances i along with k. With 2,500
      // records the transactions hold 1,000, 1,000 and 500 cards.
      for (int i = 1; i <= kRecords;) {
        AddTransTab(table);
        int16_t level = 0;
        StartTransaction(level);
        for (int k = 0; k < kPerTransaction && i <= kRecords; ++k, ++i) {
          const uint16_t op = round == 0 ? kOpAdd : kOpEdit;
          // An add passes 0 since its card has no record yet; an edit passes the card's number,
          // the key Write gave it in round 0.
          changer->SetParams(round == 0 ? 0 : i);
          changer->Start_Change_Rec(op);
          if (!fields) fields.emplace(changer->Image()->Record());
          Write(changer->Image()->Record(), *fields, i, round);
          changer->Finish_Change_Rec(op);
        }
        Commit(level, false);
      }
    }
    state.PauseTiming();
    // The adds must leave exactly kRecords records and the edits must not change that count;
    // otherwise the timing would describe different work, so the run stops.
    if (table->tItemNum() != kRecords) std::abort();
    // The changer goes before the database objects it works on, and the folder is removed only
    // after the context is shut.
    FreeObject(changer);
    FreeObject(PDBApp);
    PDBApp = nullptr;
    ksShut(context);
    std::filesystem::remove_all(root);
    // The library stops the timer itself when the loop ends, so it has to be running again by
    // then.
    state.ResumeTiming();
  }
}

void BM_SqliteInsertUpdate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string root = bench::WorkFolder("changer-sqlite");
    std::filesystem::create_directories(root);
    sqlite3* db = nullptr;
    if (sqlite3_open((root + "/cards.db").c_str(), &db) != SQLITE_OK) std::abort();
    // Takes the expected code as a parameter because success differs by call: SQLITE_OK for
    // prepare and exec, SQLITE_DONE for a step that returns no rows.
    auto check = [&](int rc, int ok) {
      if (rc == ok) return;
      fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
      std::abort();
    };
    auto exec = [&](const std::string& sql) {
      check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    };
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    std::string columns, marks, sets;
    for (int f = 0; f < kTexts; ++f) {
      columns += ", " + TextName(f) + " TEXT";
      marks += ", ?";
      // Only the first text goes without a leading comma. The number loop below always writes one,
      // which holds as long as there is at least one text field.
      sets += std::string(sets.empty() ? "" : ", ") + TextName(f) + " = ?";
    }
    for (int f = 0; f < kNumbers; ++f) {
      columns += ", " + NumberName(f) + " INTEGER";
      marks += ", ?";
      sets += ", " + NumberName(f) + " = ?";
    }
    // The technical fields as six more columns.
    columns +=
        ", entry_date INTEGER, entry_time INTEGER, who INTEGER, change_date INTEGER, change_time "
        "INTEGER, crc INTEGER";
    marks += ", ?, ?, ?, ?, ?, ?";
    // An update rewrites only three of the six technical columns; entry_date, entry_time and who
    // keep their inserted values.
    sets += ", change_date = ?, change_time = ?, crc = ?";
    exec("CREATE TABLE cards (id INTEGER PRIMARY KEY" + columns + ")");
    // The order here must match the bind order below: id, texts, numbers, then the technical
    // columns.
    std::string names = "id";
    for (int f = 0; f < kTexts; ++f) names += ", " + TextName(f);
    for (int f = 0; f < kNumbers; ++f) names += ", " + NumberName(f);
    names += ", entry_date, entry_time, who, change_date, change_time, crc";
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    check(sqlite3_prepare_v2(db,
                             ("INSERT INTO cards (" + names + ") VALUES (?" + marks + ")").c_str(),
                             -1, &insert, nullptr),
          SQLITE_OK);
    check(sqlite3_prepare_v2(db, ("UPDATE cards SET " + sets + " WHERE id = ?").c_str(), -1,
                             &update, nullptr),
          SQLITE_OK);
    state.ResumeTiming();
    for (int round = 0; round < 2; ++round) {
      sqlite3_stmt* s = round == 0 ? insert : update;
      for (int i = 1; i <= kRecords;) {
        exec("BEGIN");
        for (int k = 0; k < kPerTransaction && i <= kRecords; ++k, ++i) {
          // Parameters count from 1. An insert binds 1 + 7 + 6 + 6 = 20 of them, an update 7 + 6 +
          // 3 + 1 = 17.
          int p = 1;
          if (round == 0) sqlite3_bind_int(s, p++, i);
          for (int f = 0; f < kTexts; ++f) {
            const std::string v = TextValue(i, f, round);
            // SQLite has to take its own copy, as v is destroyed at the end of this pass, before
            // the statement is stepped.
            sqlite3_bind_text(s, p++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
          }
          for (int f = 0; f < kNumbers; ++f) sqlite3_bind_int(s, p++, NumberValue(i, f, round));
          for (int t = 0; t < (round == 0 ? 6 : 3); ++t) sqlite3_bind_int(s, p++, i + t);
          // The id comes last in the update because its mark stands in the WHERE clause, after all
          // the SET marks.
          if (round == 1) sqlite3_bind_int(s, p++, i);
          check(sqlite3_step(s), SQLITE_DONE);
          // A statement must be reset before it can be bound again for the next card.
          sqlite3_reset(s);
        }
        exec("COMMIT");
      }
    }
    state.PauseTiming();
    // Both statements are finalized first, since sqlite3_close refuses to close a connection that
    // still has open ones.
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    sqlite3_close(db);
    std::filesystem::remove_all(root);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_ChangerAddEdit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsertUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);
// The library adds "/iterations:1" to the name of a benchmark with a fixed count, so these strings
// must follow any change to Iterations above.
KALO_RATIO("changer_add_edit_vs_sqlite", "BM_ChangerAddEdit/iterations:1",
           "BM_SqliteInsertUpdate/iterations:1");
