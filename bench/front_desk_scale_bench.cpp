// The front desk at scale: the demo's guests filled to 100,000 and then to
// 1,000,000 registrations (a person, an identity document, an address and a
// stay each) through the data layer's batch addition, against SQLite holding
// the same rows with the same indexes (WAL, synchronous=FULL, a database file
// in the same work folder), in one run. For each size, each side:
// - fill: the four tables, then the files' size on disk;
// - first page: the registrations' list opened (the engine table dataset,
//   against a prepared SELECT) and its first 40 rows read in the grid's
//   fields;
// - surname: the guests of one surname through the surname's index (count
//   and the first guest's name), 50 surnames;
// - count and sum: the number of stays and the sum of their lengths over
//   all (the list's footer);
// - sort: the list sorted by the planned departure (no index) and its first
//   page read;
// - look-up: a look-up field's list for a typed prefix, regardless of case
//   ("ива", "ПЕТ"...), at most 20 lines and the "more" line;
// - tool bar counts: the 17 record counts of the tool bar after the login,
//   over the registrations with their sends (every registration but each
//   20th sent once, a protocol and a link row each, every third send
//   answered; filled once before the first count, not timed), against the
//   same predicates in SQL; and the engine's refresh a minute later with
//   nothing changed, the counts kept ("scale_toolbar_refresh_<size>", a
//   time); and the login's refresh as the tool bar makes it, what runs
//   before the window answers ("scale_login_window_answers_<size>"), with
//   the longest of the idle turns that then count the large tables a slice
//   at a time ("scale_toolbar_longest_turn_<size>"), as filled and merged;
// - the process's peak memory (VmHWM) while the side was filled, merged and
//   read (the merge takes in the sends' tables too);
//   each side runs with the other side's data gone.
// The engine reads twice: as the batch left its tables (every record in the
// journals: "scale_<work>_<size>") and after the maintenance merge put them
// into permanent parts with built indexes ("scale_merged_<work>_<size>"),
// each against the same SQLite figure.
// SQLite folds case through an index on fold(surname) (a function of this
// program: SQLite's own folding knows Latin letters only), which serves both
// the surname and the look-up, as the engine's one surname index does.
// KALO_SCALE_RECORDS sets the larger size for a quick run (the smaller is a
// tenth of it).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/workspace/tool_bar_counts.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/table_maint.h"
#include "dblayer/tables/database_base.h"
#include "dbui/browsing/calc_sum_fields.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/input/meaning_lookup.h"

namespace {

const int kLarge = bench::RecordCount("KALO_SCALE_RECORDS", 1000000);
constexpr int kPage = 40;
constexpr int kSurnameProbes = 50;
constexpr int kLookups = 100;

// ------------------------------------------------------------ the rows

// 25 roots and 20 endings: 500 surnames, each of 1 in 500 guests.
const char* const kRoots[] = {"Иван",  "Петр",   "Сидор", "Кузнец", "Смирн", "Поп",    "Василь",
                              "Сокол", "Михайл", "Новик", "Федор",  "Мороз", "Волк",   "Алексе",
                              "Лебед", "Семен",  "Егор",  "Павл",   "Козл",  "Степан", "Никола",
                              "Орл",   "Андре",  "Макар", "Никит"};
const char* const kEndings[] = {"ов",   "ова",  "ин", "ина", "ев", "ева", "ский",
                                "ская", "енко", "ук", "чук", "ич", "ец",  "ко",
                                "ых",   "их",   "ай", "уш",  "ыш", "ян"};
constexpr int kRootCount = sizeof(kRoots) / sizeof(kRoots[0]);
constexpr int kEndingCount = sizeof(kEndings) / sizeof(kEndings[0]);
const char* const kNames[] = {"Александр", "Мария",  "Сергей", "Елена",   "Дмитрий",
                              "Ольга",     "Андрей", "Анна",   "Алексей", "Татьяна"};
const char* const kPatronymics[] = {"Иванович", "Петровна", "Сергеевич", "Андреевна", "Олегович"};
const char* const kStreets[] = {"Тверская", "Арбат", "Садовая", "Лесная", "Школьная", "Мира"};
const char* const kCities[] = {"Москва", "Казань", "Самара", "Тула", "Омск"};

// Consecutive guests get unrelated surnames.
int Mixed(int i) { return static_cast<int>((int64_t{i} * 48271) % 1000003); }
std::string SurnameOf(int k) {
  return std::string(kRoots[k % kRootCount]) + kEndings[(k / kRootCount) % kEndingCount];
}
std::string Digits(int64_t value, size_t width) {
  std::string s = std::to_string(value);
  return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

// One row as named values, written the same way into either side.
class Row {
 public:
  virtual ~Row() = default;
  virtual void Int(const char* field, int64_t value) = 0;
  virtual void Text(const char* field, const std::string& value) = 0;
};
using RowFill = void (*)(int i, Row& row);

void PersonRow(int i, Row& r) {
  const int k = Mixed(i);
  r.Int("КодЛица", i);
  r.Text("Фамилия", SurnameOf(k));
  r.Text("Имя", kNames[k % 10]);
  r.Text("Отчество", kPatronymics[k % 5]);
  r.Int("ДатаРожден", DMYtoDate(1, 1, 1950) + k % 20000);
  r.Int("КодПола", 1 + k % 2);
  r.Int("КодГос-ва", 1 + i % 200);
}
void DocumentRow(int i, Row& r) {
  r.Int("КодДокум", i);
  r.Int("КодВидДок", 1 + i % 5);
  r.Text("Серия", Digits(1000 + i % 9000, 4));
  r.Text("НомерДокум", Digits(Mixed(i), 7));
  r.Int("ДатаВыдачи", DMYtoDate(1, 1, 2010) + i % 5000);
  r.Int("СрокДейств", DMYtoDate(1, 1, 2020) + i % 5000);
  r.Int("КодГос-ва", 1 + i % 200);
  r.Text("КемВыдан", "Отдел по вопросам миграции " + std::to_string(i % 300));
}
void AddressRow(int i, Row& r) {
  r.Int("КодАдреса", i);
  r.Int("ТипАдреса", 1);
  r.Text("Регион", "77");
  r.Text("НаселПункт", kCities[i % 5]);
  r.Text("Улица", kStreets[i % 6]);
  r.Int("НомерДома", 1 + i % 150);
  r.Int("Квартира", 1 + i % 400);
  r.Text("Индекс", "1" + Digits(i % 100000, 5));
}
void StayRow(int i, Row& r) {
  const int days = 1 + (i * 7) % 90;
  const int registered = DMYtoDate(1, 1, 2024) + i % 730;
  r.Int("КодРегистр", i);
  r.Int("КодЛица", i);
  r.Int("ДокумИГ", i);
  r.Int("АдрПрежРег", i);
  r.Int("СвязьИГ", 1);
  r.Text("МК_Серия", "4610");
  r.Text("МК_Номер", Digits(Mixed(i), 10));
  r.Int("ДатаВъезда", registered - 1);
  r.Int("КодЦели", 1 + i % 5);
  r.Int("N регистр", i);
  r.Int("ДатаРегист", registered);
  r.Int("Срок", days);
  r.Int("ДатаУбытПл", registered + days);
  r.Text("Комната", std::to_string(100 + i % 400));
  r.Int("АдрРегистр", 1);
  r.Int("КодОрганиз", 1);
}

struct TableFill {
  const char* table;
  RowFill fill;
};
const TableFill kTables[] = {{"PERSON", PersonRow},
                             {"DOCUMENT", DocumentRow},
                             {"ADDRESS", AddressRow},
                             {"REGISTRY", StayRow}};

// The sends of the registrations: send j (1 up to Sends(n)) is of
// registration j + (j - 1) / 19, so each 20th registration is not sent.
int Sends(int n) { return n - n / 20; }
void ProtocolRow(int j, Row& r) {
  r.Int("КодПроток", j);
  r.Int("ТипВыгруз", j % 9 == 0 ? 3 : j % 13 == 0 ? 5 : 2);
}
void SendLinkRow(int j, Row& r) {
  r.Int("КодЗаписи", j);
  r.Int("КодПроток", j);
  r.Int("КодРегистр", j + (j - 1) / 19);
  r.Int("ДатаОбраб", j % 6 == 0 ? 0 : DMYtoDate(1, 1, 2024) + j % 730);
}
// Answer i is of send 3i.
void AnswerRow(int i, Row& r) {
  r.Int("КодОтвИГ", i);
  r.Int("КодЗаписи", 3 * i);
  r.Int("ТипОтвета", 1);
  r.Int("КодЗагруз", i % 5 == 0 ? 2 : 1);
}
struct SendFill {
  const char* table;
  RowFill fill;
  int (*count)(int n);
};
const SendFill kSendTables[] = {{"PROTOCOL", ProtocolRow, Sends},
                                {"REG_PROT", SendLinkRow, Sends},
                                {"TER_ANSW", AnswerRow, [](int n) { return Sends(n) / 3; }}};
// The other tables the tool bar counts, left empty.
const char* const kEmptyCounted[] = {"REG_RF", "REGPR_RF", "ANSW_RF", "PREDREG"};

// The demo's guest tables, with the sends and answers the tool bar counts;
// the surname gets the index a search by it needs.
void Describe(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddAddressDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  TSubSchema* persons = d->FindSubSchemaAddr("PERSON");
  tpSubSchemaField* surname = persons->get_SubSchemaField(persons->FindField("Фамилия") - 1);
  surname->PutFieldFlag(surname->GetFieldFlag() | kSfKey);
}

// The name a table's field carries in its records.
std::string FieldName(const tpSubSchemaField* f) {
  const std::string alias = f->GetAliasName();
  return alias.empty() ? f->get_SchemaField()->GetFieldName() : alias;
}

// The registrations' fields the list shows.
std::vector<std::string> GridFields(TSubSchema* registrations) {
  std::vector<std::string> names;
  for (int i = 0; i < registrations->get_SubSchemaFieldCount(); ++i) {
    const tpSubSchemaField* f = registrations->get_SubSchemaField(i);
    if ((f->GetFieldFlag() & kSfShowInGrid) != 0) names.push_back(FieldName(f));
  }
  return names;
}

const std::vector<std::string>& SurnameProbes() {
  static const std::vector<std::string> probes = [] {
    std::vector<std::string> p;
    for (int i = 0; i < kSurnameProbes; ++i) p.push_back(SurnameOf(i * 37 % 500));
    return p;
  }();
  return probes;
}

// A root's first three letters as typed, in changing case.
std::string LookupPrefix(int i) {
  const std::string root = kRoots[i % kRootCount];
  std::string typed = root.substr(0, 3);
  for (size_t j = 0; j < typed.size(); ++j) {
    const auto c = static_cast<unsigned char>(typed[j]);
    const bool upper = (i / kRootCount + static_cast<int>(j)) % 3 == 0;
    if (c >= 0xC0 && c <= 0xDF && !upper) typed[j] = static_cast<char>(c + 0x20);
    if (c >= 0xE0 && upper) typed[j] = static_cast<char>(c - 0x20);
  }
  return typed;
}

// ------------------------------------------------------------ measuring

std::string WorkRoot() {
  static const std::string root = bench::WorkFolder("front-desk");
  return root;
}

int64_t FolderBytes(const std::string& folder) {
  int64_t bytes = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) bytes += static_cast<int64_t>(e.file_size());
  }
  return bytes;
}

void ResetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}
// VmHWM in bytes.
int64_t PeakMemory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  }
  return 0;
}

// ------------------------------------------------------------ the engine

// Writes a row into the batch's record; the fields are resolved on the
// first row (every row names the same fields in the same order).
class RecordRow : public Row {
 public:
  void Start(tIARecord* record) {
    record_ = record;
    next_ = 0;
  }
  void Int(const char* field, int64_t value) override {
    const int16_t n = Number(field);
    if (record_->FieldCType(n) == kFloating)
      record_->SetAsDoubleByNumber(n, static_cast<double>(value));
    else
      record_->SetAsIntegerByNumber(n, value);
  }
  void Text(const char* field, const std::string& value) override {
    record_->SetAsStringByNumber(Number(field), os::AnsiToOem(value));
  }

 private:
  static constexpr int kFloating = 3;  // FieldCType's kind
  int16_t Number(const char* field) {
    if (next_ == numbers_.size()) numbers_.push_back(record_->FieldFromNameE(field));
    return numbers_[next_++];
  }
  tIARecord* record_ = nullptr;
  std::vector<int16_t> numbers_;
  size_t next_ = 0;
};

struct BatchFiller {
  RowFill fill = nullptr;
  int next = 1;
  RecordRow row;
  void OnRecord(TComEvent& event) {
    auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
    row.Start(data->Record);
    fill(next++, row);
    data->Status = BatchAdd_Add;
  }
};

struct EngineSide {
  int records;
  std::string root;
  std::unique_ptr<EngineConnection> db;
  std::unique_ptr<TMeaningSearch> lookup;
  std::vector<std::string> gridFields;
  int64_t fileBytes = 0;  // the database's folder
  int64_t tempBytes = 0;  // the station's own files (its temporary page pool)
  int64_t sendBytes = 0;  // the sends' files, left out of fileBytes
  bool sent = false;

  explicit EngineSide(int n) : records(n), root(WorkRoot() + "/engine") {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    db = std::make_unique<EngineConnection>(root, Describe, "ST1");
    tASubd* database = db->Connection()->DBMS();
    for (const TableFill& t : kTables) Add(t.table, t.fill, records);
    fileBytes = FolderBytes(db->Folder());
    tempBytes = FolderBytes(root) - fileBytes;
    gridFields = GridFields(database->Schema()->FindSubSchemaAddr("REGISTRY"));
    lookup = std::make_unique<TMeaningSearch>(db->Connection(), "PERSON", "КодЛица", "Фамилия");
    lookup->MultiWord = false;
  }
  // The maintenance merge of the four tables: their journals into new
  // permanent parts with built indexes, as the nightly maintenance leaves
  // a database that has been in use.
  void Merge() {
    lookup.reset();
    tASubd* database = db->Connection()->DBMS();
    for (const TableFill& t : kTables) {
      TSubSchema* table = database->Schema()->FindSubSchemaAddr(t.table);
      CloseSubSchemaHandler(database, table);
      if (UpdateTable(true, table) < 0) std::abort();
    }
    // The sends belong to the database in use as much as the guests.
    for (const SendFill& t : kSendTables) {
      if (!sent) break;
      TSubSchema* table = database->Schema()->FindSubSchemaAddr(t.table);
      CloseSubSchemaHandler(database, table);
      if (UpdateTable(true, table) < 0) std::abort();
    }
    fileBytes = FolderBytes(db->Folder()) - sendBytes;
    lookup = std::make_unique<TMeaningSearch>(db->Connection(), "PERSON", "КодЛица", "Фамилия");
    lookup->MultiWord = false;
  }
  void Add(const char* table, RowFill fill, int count) {
    tASubd* database = db->Connection()->DBMS();
    tBatchAddPtr batch = CreateBatchAdd(database, database->Schema()->FindSubSchemaAddr(table));
    BatchFiller filler;
    filler.fill = fill;
    InstallEventHandler(batch.get(), kEvBatchRecordFilled,
                        TComEventHandler::Bind<&BatchFiller::OnRecord>(&filler));
    batch->AppendRecords(count, nullptr);
  }
  // The sends, once; their files stay out of the tables' sizes.
  void Send() {
    if (sent) return;
    const int64_t before = FolderBytes(db->Folder());
    for (const SendFill& t : kSendTables) Add(t.table, t.fill, t.count(records));
    sendBytes = FolderBytes(db->Folder()) - before;
    sent = true;
  }
  ~EngineSide() {
    lookup.reset();
    db.reset();
    std::filesystem::remove_all(root);
  }

  Owned<TMeridDB_Table> DataSet(const char* table) {
    return Owned<TMeridDB_Table>(db->Connection()->OpenDataSet(table, false));
  }
  // The first page's grid fields as text.
  int64_t ReadPage(TMeridDB_Table* list) {
    std::vector<TField*> fields;
    for (const std::string& name : gridFields) fields.push_back(list->FieldByName(name));
    int64_t length = 0;
    int rows = 0;
    for (list->First(); !list->Eof() && rows < kPage; list->Next(), ++rows) {
      for (TField* f : fields) length += static_cast<int64_t>(f->AsString().size());
    }
    return length;
  }
};

// ------------------------------------------------------------ SQLite

// Lower case of the program's single-byte Cyrillic and of Latin letters.
unsigned char FoldByte(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
    return static_cast<unsigned char>(c + 0x20);
  if (c == 0xA8) return 0xB8;  // Ё
  return c;
}
std::string Fold(std::string s) {
  for (char& c : s) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  return s;
}
void SqlFold(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const std::string folded = Fold(std::string(text, sqlite3_value_bytes(args[0])));
  sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Binds a row's values to an insert of every column of its table (c<n> for
// the table's n-th field); the fields are resolved on the first row.
class StatementRow : public Row {
 public:
  StatementRow(sqlite3_stmt* insert, TSubSchema* table) : insert_(insert), table_(table) {}
  void Start() { next_ = 0; }
  void Int(const char* field, int64_t value) override {
    sqlite3_bind_int64(insert_, Column(field), value);
  }
  void Text(const char* field, const std::string& value) override {
    sqlite3_bind_text(insert_, Column(field), value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
  }

 private:
  int Column(const char* field) {
    if (next_ == columns_.size()) {
      int found = 0;
      for (int i = 0; i < table_->get_SubSchemaFieldCount() && found == 0; ++i) {
        if (FieldName(table_->get_SubSchemaField(i)) == field) found = i + 1;
      }
      if (found == 0) std::abort();
      columns_.push_back(found);
    }
    return columns_[next_++];
  }
  sqlite3_stmt* insert_;
  TSubSchema* table_;
  std::vector<int> columns_;
  size_t next_ = 0;
};

std::string Column(TSubSchema* t, const char* field) {
  for (int i = 0; i < t->get_SubSchemaFieldCount(); ++i) {
    if (FieldName(t->get_SubSchemaField(i)) == field) return "c" + std::to_string(i);
  }
  std::abort();
}

struct SqliteSide {
  int records;
  std::string file;
  sqlite3* db = nullptr;
  Owned<TSchemaDef> schema;
  std::string gridColumns;
  int64_t fileBytes = 0;

  explicit SqliteSide(int n) : records(n), file(WorkRoot() + "/desk.db") {
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(file + tail);
    schema = MakeOwned<TSchemaDef>();
    Describe(schema.get());
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_create_function(db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SqlFold,
                            nullptr, nullptr);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    for (const TableFill& t : kTables) CreateTable(schema->FindSubSchemaAddr(t.table));
    Exec("BEGIN");
    for (const TableFill& t : kTables) Fill(schema->FindSubSchemaAddr(t.table), t.fill);
    Exec("COMMIT");
    for (const char* tail : {"", "-wal", "-shm"}) {
      if (std::filesystem::exists(file + tail))
        fileBytes += static_cast<int64_t>(std::filesystem::file_size(file + tail));
    }
    TSubSchema* registrations = schema->FindSubSchemaAddr("REGISTRY");
    for (const std::string& name : GridFields(registrations)) {
      gridColumns += (gridColumns.empty() ? "" : ", ") + Column(registrations, name.c_str());
    }
  }
  ~SqliteSide() {
    sqlite3_close(db);
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(file + tail);
  }

  void Exec(const std::string& sql) { bench::SqlExec(db, sql.c_str()); }

  // Every field a column; the engine's indexes as indexes, the main key as
  // the row's key and the surname's index over its folded form.
  void CreateTable(TSubSchema* t) {
    const std::string name = t->GetSubSchemaName();
    std::string columns;
    std::vector<std::string> indexes;
    for (int i = 0; i < t->get_SubSchemaFieldCount(); ++i) {
      const tpSubSchemaField* f = t->get_SubSchemaField(i);
      const std::string c = "c" + std::to_string(i);
      const uint32_t flags = f->GetFieldFlag();
      columns += (i == 0 ? "" : ", ") + c + ((flags & kSfMain) != 0 ? " INTEGER PRIMARY KEY" : "");
      if ((flags & kSfKey) == 0 || (flags & kSfMain) != 0) continue;
      const std::string what =
          name == "PERSON" && FieldName(f) == "Фамилия" ? "fold(" + c + ")" : c;
      indexes.push_back(
          std::string((flags & kSfUnique) != 0 ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + name +
          "_" + c + " ON " + name + " (" + what + ")");
    }
    Exec("CREATE TABLE " + name + " (" + columns + ")");
    for (const std::string& index : indexes) Exec(index);
  }

  void Fill(TSubSchema* t, RowFill fill) { Fill(t, fill, records); }
  void Fill(TSubSchema* t, RowFill fill, int count) {
    std::string marks;
    for (int i = 0; i < t->get_SubSchemaFieldCount(); ++i) marks += i == 0 ? "?" : ", ?";
    sqlite3_stmt* insert = bench::SqlPrepare(
        db, ("INSERT INTO " + t->GetSubSchemaName() + " VALUES (" + marks + ")").c_str());
    StatementRow row(insert, t);
    for (int i = 1; i <= count; ++i) {
      row.Start();
      fill(i, row);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }

  // The sends, once, with the indexes the engine has.
  bool sent = false;
  void Send() {
    if (sent) return;
    for (const char* table : kEmptyCounted) CreateTable(schema->FindSubSchemaAddr(table));
    for (const SendFill& t : kSendTables) CreateTable(schema->FindSubSchemaAddr(t.table));
    Exec("BEGIN");
    for (const SendFill& t : kSendTables)
      Fill(schema->FindSubSchemaAddr(t.table), t.fill, t.count(records));
    Exec("COMMIT");
    sent = true;
  }
  // "{TABLE.Field}" in Sql stands for the field's column.
  std::string Columns(std::string sql) {
    for (size_t open = sql.find('{'); open != std::string::npos; open = sql.find('{', open)) {
      const size_t dot = sql.find('.', open), close = sql.find('}', open);
      const std::string table = sql.substr(open + 1, dot - open - 1);
      const std::string field = sql.substr(dot + 1, close - dot - 1);
      sql.replace(open, close - open + 1, Column(schema->FindSubSchemaAddr(table), field.c_str()));
    }
    return sql;
  }
  int Count(const std::string& sql) {
    sqlite3_stmt* st = bench::SqlPrepare(db, sql.c_str());
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
  }

  std::string PersonColumn(const char* field) {
    return Column(schema->FindSubSchemaAddr("PERSON"), field);
  }
  std::string StayColumn(const char* field) {
    return Column(schema->FindSubSchemaAddr("REGISTRY"), field);
  }
  // The first page of a statement's rows as text; the statement is reset.
  int64_t ReadPage(sqlite3_stmt* st) {
    int64_t length = 0;
    const int columns = sqlite3_column_count(st);
    for (int rows = 0; rows < kPage && sqlite3_step(st) == SQLITE_ROW; ++rows) {
      for (int c = 0; c < columns; ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        length += text != nullptr ? static_cast<int64_t>(std::string(text).size()) : 0;
      }
    }
    sqlite3_reset(st);
    return length;
  }
};

// ------------------------------------------------------------ the runs

// One side's data at a time: making a side frees the other.
std::unique_ptr<EngineSide> theEngine;
std::unique_ptr<SqliteSide> theSqlite;
// The engine side's files and peak memory by size, kept for the ratios
// after its data is gone.
std::map<int, int64_t> engineFiles, engineMergedFiles, enginePeak;

EngineSide& Engine(int n) {
  if (!theEngine || theEngine->records != n) {
    theSqlite.reset();
    theEngine.reset();
    theEngine = std::make_unique<EngineSide>(n);
  }
  return *theEngine;
}
SqliteSide& Sqlite(int n) {
  if (!theSqlite || theSqlite->records != n) {
    theEngine.reset();
    theSqlite.reset();
    theSqlite = std::make_unique<SqliteSide>(n);
  }
  return *theSqlite;
}

void EngineFill(benchmark::State& state, int n) {
  theSqlite.reset();
  theEngine.reset();
  ResetPeakMemory();
  for (auto _ : state) Engine(n);
  engineFiles[n] = theEngine->fileBytes;
  state.counters["MB"] = static_cast<double>(theEngine->fileBytes) / 1e6;
  state.counters["temp_MB"] = static_cast<double>(theEngine->tempBytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(PeakMemory()) / 1e6;
}
void EngineFirstPage(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  int64_t length = 0;
  for (auto _ : state) {
    Owned<TMeridDB_Table> list = e.DataSet("REGISTRY");
    list->Open();
    length += e.ReadPage(list.get());
  }
  benchmark::DoNotOptimize(length);
}
void EngineSurname(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  Owned<TMeridDB_Table> persons = e.DataSet("PERSON");
  TField* name = nullptr;
  int probe = 0;
  int64_t found = 0;
  for (auto _ : state) {
    persons->GetRequests()->Clear();
    AddReqStr(persons.get(),
              GetSelectStr("Фамилия", slEqual, SurnameProbes()[probe++ % kSurnameProbes]));
    if (!persons->Active()) {
      persons->Open();
      name = persons->FieldByName("Имя");
    } else {
      persons->Requery();
    }
    found += persons->RecordCount();
    benchmark::DoNotOptimize(name->AsString());
  }
  state.counters["found"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
void EngineCountSum(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  for (auto _ : state) {
    Owned<TMeridDB_Table> list = e.DataSet("REGISTRY");
    list->Open();
    TFieldsSum sums = {{TQualifiedName{"", "Срок"}, ""}};
    CalcSumFields(list.get(), sums);
    state.counters["count"] = list->RecordCount();
    state.counters["sum"] = std::atof(sums[0].Sum.c_str());
  }
}
void EngineSort(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  int64_t length = 0;
  for (auto _ : state) {
    Owned<TMeridDB_Table> list = e.DataSet("REGISTRY");
    auto* sorts = new TSortInfo(nullptr);
    auto* item = new tSortItem(sorts);
    item->SetField("ДатаУбытПл");
    list->SetSortInfo(sorts);
    list->Open();
    length += e.ReadPage(list.get());
  }
  benchmark::DoNotOptimize(length);
}
void EngineLookup(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  int i = 0;
  int64_t lines = 0;
  for (auto _ : state)
    lines += static_cast<int64_t>(e.lookup->Fill(LookupPrefix(i++)).Lines.size());
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
}
void EngineMerge(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  for (auto _ : state) e.Merge();
  engineMergedFiles[n] = e.fileBytes;
  state.counters["MB"] = static_cast<double>(e.fileBytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(PeakMemory()) / 1e6;
}
void EngineDone(benchmark::State& state, int n) {
  Engine(n);
  for (auto _ : state) enginePeak[n] = PeakMemory();
  state.counters["peak_MB"] = static_cast<double>(enginePeak[n]) / 1e6;
  theEngine.reset();
}

void SqliteFill(benchmark::State& state, int n) {
  theSqlite.reset();
  theEngine.reset();
  ResetPeakMemory();
  for (auto _ : state) Sqlite(n);
  state.counters["MB"] = static_cast<double>(theSqlite->fileBytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(PeakMemory()) / 1e6;
}
// The first page of the list that Sql selects, prepared and read anew for
// each round.
void SqlitePage(benchmark::State& state, SqliteSide& s, const std::string& Sql) {
  int64_t length = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = bench::SqlPrepare(s.db, Sql.c_str());
    length += s.ReadPage(st);
    sqlite3_finalize(st);
  }
  benchmark::DoNotOptimize(length);
}
void SqliteFirstPage(benchmark::State& state, int n) {
  SqliteSide& s = Sqlite(n);
  SqlitePage(state, s, "SELECT " + s.gridColumns + " FROM REGISTRY");
}
// What the engine's selection gives: the count from the index (SQLite's
// index holds the folded surname only, so its count is by the folded
// surname) and the first guest's name.
void SqliteSurname(benchmark::State& state, int n) {
  SqliteSide& s = Sqlite(n);
  const std::string surname = s.PersonColumn("Фамилия");
  sqlite3_stmt* count = bench::SqlPrepare(
      s.db, ("SELECT COUNT(*) FROM PERSON WHERE fold(" + surname + ") = fold(?1)").c_str());
  sqlite3_stmt* first = bench::SqlPrepare(
      s.db, ("SELECT " + s.PersonColumn("КодЛица") + ", " + s.PersonColumn("Имя") +
             " FROM PERSON WHERE fold(" + surname + ") = fold(?1) AND " + surname + " = ?1 LIMIT 1")
                .c_str());
  int probe = 0;
  int64_t found = 0;
  for (auto _ : state) {
    const std::string& wanted = SurnameProbes()[probe++ % kSurnameProbes];
    for (sqlite3_stmt* st : {count, first})
      sqlite3_bind_text(st, 1, wanted.data(), static_cast<int>(wanted.size()), SQLITE_STATIC);
    if (sqlite3_step(count) != SQLITE_ROW || sqlite3_step(first) != SQLITE_ROW) std::abort();
    found += sqlite3_column_int(count, 0);
    benchmark::DoNotOptimize(
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(first, 1))));
    sqlite3_reset(count);
    sqlite3_reset(first);
  }
  sqlite3_finalize(count);
  sqlite3_finalize(first);
  state.counters["found"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
void SqliteCountSum(benchmark::State& state, int n) {
  SqliteSide& s = Sqlite(n);
  const std::string sql = "SELECT COUNT(*), SUM(" + s.StayColumn("Срок") + ") FROM REGISTRY";
  for (auto _ : state) {
    sqlite3_stmt* st = bench::SqlPrepare(s.db, sql.c_str());
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    state.counters["count"] = sqlite3_column_int(st, 0);
    state.counters["sum"] = static_cast<double>(sqlite3_column_int64(st, 1));
    sqlite3_finalize(st);
  }
}
void SqliteSort(benchmark::State& state, int n) {
  SqliteSide& s = Sqlite(n);
  SqlitePage(state, s,
             "SELECT " + s.gridColumns + " FROM REGISTRY ORDER BY " + s.StayColumn("ДатаУбытПл"));
}
void SqliteLookup(benchmark::State& state, int n) {
  SqliteSide& s = Sqlite(n);
  const std::string surname = s.PersonColumn("Фамилия");
  sqlite3_stmt* st = bench::SqlPrepare(
      s.db, ("SELECT " + s.PersonColumn("КодЛица") + ", " + surname + " FROM PERSON WHERE fold(" +
             surname + ") >= ?1 AND fold(" + surname + ") < ?2 ORDER BY fold(" + surname +
             ") LIMIT " + std::to_string(kMeaningListLimit + 1))
                .c_str());
  int i = 0;
  int64_t lines = 0;
  for (auto _ : state) {
    const std::string low = Fold(LookupPrefix(i++));
    std::string high = low;
    ++high.back();  // no prefix ends in the last letter of the code page
    sqlite3_bind_text(st, 1, low.data(), static_cast<int>(low.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, high.data(), static_cast<int>(high.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
      benchmark::DoNotOptimize(
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
      ++lines;
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
}
// The tool bar's record counts in its order, in SQL ("{TABLE.Field}" for
// the columns; fields a row leaves out are NULL here, empty in the engine).
// The columns have no type, so a key compared with a row key takes a
// unary plus: without it the comparison's integer affinity keeps SQLite
// off the column's index.
std::vector<std::string> SqlToolBarCounts(SqliteSide& s) {
  const std::string t = std::to_string(Today());
  auto empty = [](const std::string& column, const char* value) {
    return "IFNULL(" + column + ", " + value + ") = " + value;
  };
  const std::string blank = "''";
  // A link row l of registration r with its protocol p; an answer to l.
  auto link = [](bool foreign, const std::string& where) {
    return foreign
               ? "EXISTS(SELECT 1 FROM REG_PROT l JOIN PROTOCOL p ON p.{PROTOCOL.КодПроток} = "
                 "l.{REG_PROT.КодПроток} WHERE l.{REG_PROT.КодРегистр} = +r.{REGISTRY.КодРегистр} "
                 "AND " +
                     where + ")"
               : "EXISTS(SELECT 1 FROM REGPR_RF l JOIN PROTOCOL p ON p.{PROTOCOL.КодПроток} = "
                 "l.{REGPR_RF.КодПроток} WHERE l.{REGPR_RF.КодРегРФ} = +r.{REG_RF.КодРегРФ} AND " +
                     where + ")";
  };
  auto answered = [](bool foreign, const char* loaded) {
    const std::string where = loaded[0] != 0
                                  ? std::string(" AND a.") +
                                        (foreign ? "{TER_ANSW.КодЗагруз}" : "{ANSW_RF.КодЗагруз}") +
                                        " = " + loaded
                                  : std::string();
    return foreign ? "EXISTS(SELECT 1 FROM TER_ANSW a WHERE a.{TER_ANSW.КодЗаписи} = "
                     "+l.{REG_PROT.КодЗаписи}" +
                         where + ")"
                   : "EXISTS(SELECT 1 FROM ANSW_RF a WHERE a.{ANSW_RF.КодЗаписРФ} = "
                     "+l.{REGPR_RF.КодЗаписРФ}" +
                         where + ")";
  };
  const std::string processed = "IFNULL(l.{REG_PROT.ДатаОбраб}, 0) <> 0";
  const std::string processedRF = "IFNULL(l.{REGPR_RF.ДатаОбраб}, 0) <> 0";
  const std::string ig =
      "SELECT COUNT(*) FROM REGISTRY r WHERE " + empty("r.{REGISTRY.КодБлок}", "0") + " AND ";
  const std::string rf =
      "SELECT COUNT(*) FROM REG_RF r WHERE " + empty("r.{REG_RF.КодБлок}", "0") + " AND ";
  const std::string regId = empty("r.{REGISTRY.КодРегТер}", "''");
  const std::string unregId = empty("r.{REGISTRY.КодУбытТер}", "''");
  const std::string regIdRF = empty("r.{REG_RF.КодРегТер}", "''");
  const std::string stayed = empty("r.{REGISTRY.ДатаУбытия}", "0");
  const std::vector<std::string> sql = {
      "SELECT COUNT(*) FROM REG_RF",
      "SELECT COUNT(*) FROM REGISTRY",
      ig + stayed,
      "SELECT COUNT(*) FROM PREDREG WHERE {PREDREG.КодГос-ва} = 172",
      "SELECT COUNT(*) FROM PREDREG WHERE {PREDREG.КодГос-ва} <> 172",
      "SELECT COUNT(*) FROM REG_RF WHERE {REG_RF.ДатаРегист} = " + t,
      "SELECT COUNT(*) FROM REGISTRY WHERE {REGISTRY.ДатаРегист} = " + t,
      ig + "r.{REGISTRY.ДатаУбытПл} = " + t + " AND " + stayed,
      ig + unregId + " AND ((NOT " + link(true, "p.{PROTOCOL.ТипВыгруз} = 5") + " AND " +
          "IFNULL(r.{REGISTRY.ПричинаИзм}, '') <> '') OR NOT " +
          link(true, "p.{PROTOCOL.ТипВыгруз} = 2") + ")",
      ig + "NOT " + stayed + " AND " + unregId + " AND NOT " +
          link(true, "p.{PROTOCOL.ТипВыгруз} = 3"),
      rf + regIdRF + " AND NOT " + link(false, "p.{PROTOCOL.ТипВыгруз} = 6"),
      ig + regId + " AND " + unregId + " AND " +
          link(true, "((p.{PROTOCOL.ТипВыгруз} = 2 AND " + answered(true, "") + " AND NOT " +
                         answered(true, "1") + ") OR (p.{PROTOCOL.ТипВыгруз} = 5 AND " + processed +
                         " AND NOT " + answered(true, "1") + "))"),
      ig + unregId + " AND " + link(true, "p.{PROTOCOL.ТипВыгруз} = 3 AND " + answered(true, "")),
      rf + regIdRF + " AND " +
          link(false, "l.{REGPR_RF.ПослВыгр} = 1 AND p.{PROTOCOL.ТипВыгруз} = 6 AND " +
                          answered(false, "2")),
      ig + regId + " AND " + link(true, "p.{PROTOCOL.ТипВыгруз} IN (2, 5) AND NOT " + processed),
      ig + unregId + " AND " +
          link(true, "p.{PROTOCOL.ТипВыгруз} = 3 AND NOT " + processed + " AND NOT " +
                         answered(true, "")),
      rf + regIdRF + " AND " +
          link(false, "p.{PROTOCOL.ТипВыгруз} = 6 AND NOT " + processedRF + " AND NOT " +
                          answered(false, "")),
  };
  std::vector<std::string> out;
  for (const std::string& one : sql) out.push_back(s.Columns(one));
  return out;
}

// The engine's counts by size, each side's in the tool bar's order: both
// must agree, or the SQL is not the tool bar's.
std::map<int, std::vector<int>> engineCounts;

void EngineToolBarCounts(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  e.Send();
  std::vector<int> counts;
  for (auto _ : state) {
    counts.clear();
    for (const TToolBarCount& count : KaloToolBarCounts(Today())) {
      if (!count.Table.empty())
        counts.push_back(CountRecords(e.db->Connection(), count.Table, count.Limits));
    }
  }
  engineCounts[n] = counts;
}
// The refresh of a minute later: nothing changed, every count kept.
void EngineToolBarRefresh(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  e.Send();
  TToolBarCountCache cache;
  const std::vector<TToolBarCount> counts = KaloToolBarCounts(Today());
  for (const TToolBarCount& count : counts)
    if (!count.Table.empty()) cache.Text(e.db->Connection(), count);
  for (auto _ : state) {
    for (const TToolBarCount& count : counts)
      if (!count.Table.empty()) benchmark::DoNotOptimize(cache.Text(e.db->Connection(), count));
  }
  state.counters["counted"] = cache.Counted();
}
// The login's refresh as the tool bar makes it on a fresh login: what runs
// before the window answers (the counts of small tables; the large ones
// left waiting), then the idle turns that count the waiting ones a slice at
// a time: the longest turn is the longest the window does not answer. Every
// number must equal the whole count.
std::unique_ptr<TToolBarCountCache> loginCounts;
void EngineLoginAnswers(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  e.Send();
  for (auto _ : state) {
    loginCounts = std::make_unique<TToolBarCountCache>();
    const std::clock_t start = std::clock();
    for (const TToolBarCount& count : KaloToolBarCounts(Today()))
      if (!count.Table.empty())
        benchmark::DoNotOptimize(loginCounts->Plan(e.db->Connection(), count));
    state.SetIterationTime(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
}
void EngineLoginTurns(benchmark::State& state, int n) {
  EngineSide& e = Engine(n);
  std::map<std::string, std::string> texts;
  for (const TToolBarCount& count : KaloToolBarCounts(Today()))
    if (!count.Table.empty()) texts[count.Label] = loginCounts->Plan(e.db->Connection(), count);
  double longest = 0, total = 0;
  int turns = 0;
  for (auto _ : state) {
    while (loginCounts->Waiting()) {
      const std::clock_t start = std::clock();
      const auto done = loginCounts->CountNext(e.db->Connection());
      const double took = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
      longest = std::max(longest, took);
      total += took;
      ++turns;
      if (done) texts[done->first] = done->second;
    }
    state.SetIterationTime(longest);
  }
  size_t i = 0;
  for (const TToolBarCount& count : KaloToolBarCounts(Today())) {
    if (count.Table.empty()) continue;
    const std::string whole = Format(count.Format.c_str(), engineCounts[n].at(i++));
    if (texts[count.Label] != whole) {
      fprintf(stderr, "%s: sliced \"%s\", whole \"%s\"\n", count.Label.c_str(),
              texts[count.Label].c_str(), whole.c_str());
      std::abort();
    }
  }
  state.counters["turns"] = turns;
  state.counters["turns_cpu_s"] = total;
  loginCounts.reset();
}
void SqliteToolBarCounts(benchmark::State& state, int n) {
  SqliteSide& s = Sqlite(n);
  s.Send();
  const std::vector<std::string> sql = SqlToolBarCounts(s);
  std::vector<int> counts;
  for (auto _ : state) {
    counts.clear();
    for (const std::string& one : sql) counts.push_back(s.Count(one));
  }
  if (engineCounts.count(n) != 0 && engineCounts[n] != counts) {
    for (size_t i = 0; i < counts.size(); ++i)
      fprintf(stderr, "count %zu: engine %d, SQLite %d\n", i, engineCounts[n][i], counts[i]);
    std::abort();
  }
}

// The size in a ratio's name: "100k", "1m".
std::string SizeLabel(int n) {
  if (n >= 1000000 && n % 1000000 == 0) return std::to_string(n / 1000000) + "m";
  if (n >= 1000 && n % 1000 == 0) return std::to_string(n / 1000) + "k";
  return std::to_string(n);
}

void SqliteDone(benchmark::State& state, int n) {
  SqliteSide& s = Sqlite(n);
  int64_t peak = 0;
  for (auto _ : state) peak = PeakMemory();
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  const std::string size = SizeLabel(n);
  bench::AddMeasuredRatio("scale_files_" + size, static_cast<double>(engineFiles[n]),
                          static_cast<double>(s.fileBytes));
  bench::AddMeasuredRatio("scale_merged_files_" + size, static_cast<double>(engineMergedFiles[n]),
                          static_cast<double>(s.fileBytes));
  bench::AddMeasuredRatio("scale_memory_" + size, static_cast<double>(enginePeak[n]),
                          static_cast<double>(peak));
  theSqlite.reset();
}

struct Work {
  const char* name;
  void (*engine)(benchmark::State&, int);
  void (*sqlite)(benchmark::State&, int);
  int iterations;
};
const Work kWork[] = {
    {"fill", EngineFill, SqliteFill, 1},
    {"first_page", EngineFirstPage, SqliteFirstPage, 20},
    {"surname_search", EngineSurname, SqliteSurname, kSurnameProbes},
    {"count_sum", EngineCountSum, SqliteCountSum, 3},
    {"sort", EngineSort, SqliteSort, 3},
    {"lookup", EngineLookup, SqliteLookup, kLookups},
    {"toolbar_counts", EngineToolBarCounts, SqliteToolBarCounts, 1},
};

// For each size the engine's works, then SQLite's: the ratio of each work,
// and at the larger size the times of the three a clerk waits for.
const bool kRegistered = [] {
  bench::RunAtEnd([] {
    theEngine.reset();
    theSqlite.reset();
    std::filesystem::remove_all(WorkRoot());
  });
  for (const int n : {kLarge / 10, kLarge}) {
    const std::string size = SizeLabel(n);
    auto add = [&](const std::string& side, const Work& w, bool engine) {
      const std::string name = "scale/" + side + "/" + w.name + "/" + size;
      benchmark::RegisterBenchmark(
          name.c_str(),
          [n, w, engine](benchmark::State& state) { (engine ? w.engine : w.sqlite)(state, n); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(w.iterations);
      return name + "/iterations:" + std::to_string(w.iterations);
    };
    // The engine's reads as the batch left the tables (every record in the
    // journals), then again after the maintenance merge.
    std::vector<std::string> ours, merged, reference;
    for (const Work& w : kWork) ours.push_back(add("engine", w, true));
    const std::string refresh = "scale/engine/toolbar_refresh/" + size;
    benchmark::RegisterBenchmark(refresh.c_str(),
                                 [n](benchmark::State& state) { EngineToolBarRefresh(state, n); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    bench::RegisterTime("scale_toolbar_refresh_" + size, refresh + "/iterations:3");
    // The login's refresh and its idle turns, as filled and merged.
    auto login = [&](const std::string& side, const std::string& figure) {
      const std::string answers = "scale/" + side + "/login_answers/" + size;
      const std::string turns = "scale/" + side + "/login_turns/" + size;
      benchmark::RegisterBenchmark(answers.c_str(),
                                   [n](benchmark::State& state) { EngineLoginAnswers(state, n); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->UseManualTime();
      benchmark::RegisterBenchmark(turns.c_str(),
                                   [n](benchmark::State& state) { EngineLoginTurns(state, n); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->UseManualTime();
      bench::RegisterTime("scale_" + figure + "login_window_answers_" + size,
                          answers + "/iterations:1/manual_time");
      bench::RegisterTime("scale_" + figure + "toolbar_longest_turn_" + size,
                          turns + "/iterations:1/manual_time");
    };
    login("engine", "");
    benchmark::RegisterBenchmark(("scale/engine/merge/" + size).c_str(),
                                 [n](benchmark::State& state) { EngineMerge(state, n); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    merged.push_back("");
    for (size_t i = 1; i < std::size(kWork); ++i)
      merged.push_back(add("engine_merged", kWork[i], true));
    login("engine_merged", "merged_");
    benchmark::RegisterBenchmark(("scale/engine/done/" + size).c_str(),
                                 [n](benchmark::State& state) { EngineDone(state, n); })
        ->Iterations(1);
    for (const Work& w : kWork) reference.push_back(add("sqlite", w, false));
    benchmark::RegisterBenchmark(("scale/sqlite/done/" + size).c_str(),
                                 [n](benchmark::State& state) { SqliteDone(state, n); })
        ->Iterations(1);
    for (size_t i = 0; i < std::size(kWork); ++i) {
      const std::string work = kWork[i].name;
      bench::RegisterRatio("scale_" + work + "_" + size, ours[i], reference[i]);
      if (i > 0) bench::RegisterRatio("scale_merged_" + work + "_" + size, merged[i], reference[i]);
      if (n == kLarge && (work == "first_page" || work == "surname_search" || work == "lookup" ||
                          work == "toolbar_counts")) {
        bench::RegisterTime("scale_" + work + "_" + size, ours[i]);
        bench::RegisterTime("scale_merged_" + work + "_" + size, merged[i]);
      }
    }
  }
  return true;
}();

}  // namespace
