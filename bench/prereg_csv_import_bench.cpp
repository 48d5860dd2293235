// Importing a CSV file of 10,000 pre-registrations living at 100 distinct
// addresses through the program's CSV import (each line one transaction:
// its address found or made, its pre-registration and its protocol row)
// against SQLite doing the same per line: the line split at ";", the
// address looked up through an index on its house and compared by its
// texts, made when missing, the pre-registration and the protocol row
// inserted, one transaction per line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/exchange/predreg_csv_import.h"
#include "app/exchange/predreg_csv_parser.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/sys/identity.h"
#include "dbui/auth/key_with_id.h"
#include "tests/app/exchange/predreg_import_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kLines = 10000;
constexpr int kAddresses = 100;

// Line i: a guest with every kind of column, living at address i % 100
// (columns 24 to 32: region, district, city, settlement, modifier 1,
// street, house, modifier 3, apartment).
std::string Line(int i) {
  std::vector<std::string> columns(kPredRegCSVFieldCount);
  const int address = i % kAddresses;
  const auto set = [&](int n, const std::string& value) { columns[n - 1] = value; };
  set(1, "1");
  set(3, "Гость" + std::to_string(i));
  set(4, "Guest");
  set(5, "Анна");
  set(9, "F");
  set(10, "02.01.1980");
  set(16, "aut");
  set(17, "P");
  set(18, "AB");
  set(19, std::to_string(100000 + i));
  set(20, "01.02.2015");
  set(23, "ВЕНА-5");
  set(24, "Москва");
  set(26, "Москва");
  set(29, "Улица" + std::to_string(address / 10));
  set(30, std::to_string(1 + address % 10));
  set(32, "7");
  set(51, "30");
  set(86, "101");
  set(87, "15.03.2026");
  set(88, "20.03.2026 12:00");
  set(92, "ИНЖЕНЕР");
  std::string line;
  for (size_t n = 0; n < columns.size(); ++n) line += (n > 0 ? ";" : "") + columns[n];
  return line;
}

const std::string& File() {
  static const std::string bytes = [] {
    std::string out;
    for (int i = 0; i < kLines; ++i) out += Line(i) + "\r\n";
    return out;
  }();
  return bytes;
}

void BM_PredRegCSVImport(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      TempDir dir, dbRoot;
      const std::string saved = StartDirectory;
      StartDirectory = dir.path();
      EngineConnection db{dbRoot.path(), predregtest::DescribeTables, "ST1", kFeatureKeyWithId};
      TMeridDB_Connection* c = db.Connection();
      testsupport::AddRow(c, "S_STATE", {{"КодГос-ва", 41}, {"Альфа3", "AUT"}});
      testsupport::AddRow(c, "S_DOCUM", {{"КодВидДок", 11}, {"КодППОТер", "P"}});
      testsupport::AddRow(c, "S_PROF", {{"КодПрофес", 3}, {"Профессия", "ИНЖЕНЕР"}});
      std::filesystem::create_directories(dir / "CSV");
      testsupport::WriteFile(dir / "CSV/guests.csv", File());
      state.ResumeTiming();
      RunPredRegCSVImport(c, {dir / "CSV/", dir / "SAVE/", Variant()}, 46096.25, nullptr);
      state.PauseTiming();
      StartDirectory = saved;
    }
    state.ResumeTiming();
  }
}

// The same rows in SQLite: the address by an index on (type, house), its
// texts compared, made when missing; one transaction per line.
void BM_SQLiteInserts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TempDir dir;
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "predreg.db").c_str(), &db) != SQLITE_OK) std::abort();
    bench::SqlExec(db,
                   "CREATE TABLE address(id INTEGER PRIMARY KEY, type INT, house INT, letter TEXT, "
                   "apartment INT);"
                   "CREATE INDEX address_house ON address(type, house);"
                   "CREATE TABLE texts(id INTEGER PRIMARY KEY, region TEXT, district TEXT, city "
                   "TEXT, settlement TEXT, street TEXT);"
                   "CREATE TABLE predreg(id INTEGER PRIMARY KEY, surname TEXT, latin TEXT, name "
                   "TEXT, sex INT, birth TEXT, state INT, document INT, series TEXT, number TEXT, "
                   "issued TEXT, issuer TEXT, address INT, stay INT, room TEXT, arrival TEXT, "
                   "departure TEXT, profession INT, mode INT);"
                   "CREATE TABLE imp_reg(id INTEGER PRIMARY KEY, protocol INT, predreg INT);");
    sqlite3_stmt* find = bench::SqlPrepare(
        db,
        "SELECT a.id FROM address a JOIN texts t ON t.id = a.id WHERE a.type = 1 AND a.house = ? "
        "AND a.letter = ? AND a.apartment = ? AND t.region = ? AND t.district = ? AND t.city = ? "
        "AND t.settlement = ? AND t.street = ?");
    sqlite3_stmt* address = bench::SqlPrepare(
        db, "INSERT INTO address(type, house, letter, apartment) VALUES(1,?,?,?)");
    sqlite3_stmt* texts = bench::SqlPrepare(db, "INSERT INTO texts VALUES(?,?,?,?,?,?)");
    sqlite3_stmt* row = bench::SqlPrepare(
        db,
        "INSERT INTO predreg(surname, latin, name, sex, birth, state, document, series, "
        "number, issued, issuer, address, stay, room, arrival, departure, profession, mode) "
        "VALUES(?,?,?,2,?,41,11,?,?,?,?,?,?,?,?,?,3,2)");
    sqlite3_stmt* link =
        bench::SqlPrepare(db, "INSERT INTO imp_reg(protocol, predreg) VALUES(1,?)");
    const std::string& file = File();
    state.ResumeTiming();
    size_t from = 0;
    while (from < file.size()) {
      const size_t end = file.find("\r\n", from);
      const std::string line = file.substr(from, end - from);
      from = end + 2;
      std::vector<std::string> c;
      size_t at = 0;
      for (;;) {
        const size_t semi = line.find(';', at);
        c.push_back(line.substr(at, semi - at));
        if (semi == std::string::npos) break;
        at = semi + 1;
      }
      const auto text = [&](sqlite3_stmt* st, int n, int column) {
        sqlite3_bind_text(st, n, c[column - 1].c_str(), -1, SQLITE_TRANSIENT);
      };
      bench::SqlExec(db, "BEGIN");
      sqlite3_bind_int(find, 1, std::stoi(c[29]));
      sqlite3_bind_text(find, 2, "", -1, SQLITE_STATIC);
      sqlite3_bind_int(find, 3, std::stoi(c[31]));
      for (int n = 0; n < 4; ++n) text(find, 4 + n, 24 + n);
      text(find, 8, 29);
      sqlite3_int64 key = 0;
      if (sqlite3_step(find) == SQLITE_ROW) key = sqlite3_column_int64(find, 0);
      sqlite3_reset(find);
      if (key == 0) {
        sqlite3_bind_int(address, 1, std::stoi(c[29]));
        sqlite3_bind_text(address, 2, "", -1, SQLITE_STATIC);
        sqlite3_bind_int(address, 3, std::stoi(c[31]));
        if (sqlite3_step(address) != SQLITE_DONE) std::abort();
        sqlite3_reset(address);
        key = sqlite3_last_insert_rowid(db);
        sqlite3_bind_int64(texts, 1, key);
        for (int n = 0; n < 4; ++n) text(texts, 2 + n, 24 + n);
        text(texts, 6, 29);
        if (sqlite3_step(texts) != SQLITE_DONE) std::abort();
        sqlite3_reset(texts);
      }
      const int columns[] = {3, 4, 5, 10, 18, 19, 20, 23};
      for (int n = 0; n < 8; ++n) text(row, 1 + n, columns[n]);
      sqlite3_bind_int64(row, 9, key);
      sqlite3_bind_int(row, 10, std::stoi(c[50]));
      text(row, 11, 86);
      text(row, 12, 87);
      text(row, 13, 88);
      if (sqlite3_step(row) != SQLITE_DONE) std::abort();
      sqlite3_reset(row);
      sqlite3_bind_int64(link, 1, sqlite3_last_insert_rowid(db));
      if (sqlite3_step(link) != SQLITE_DONE) std::abort();
      sqlite3_reset(link);
      bench::SqlExec(db, "COMMIT");
    }
    state.PauseTiming();
    for (sqlite3_stmt* st : {find, address, texts, row, link}) sqlite3_finalize(st);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_PredRegCSVImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLiteInserts)->Unit(benchmark::kMillisecond)->Iterations(1);
KALO_RATIO("prereg_csv_import_vs_sqlite", "BM_PredRegCSVImport/iterations:1",
           "BM_SQLiteInserts/iterations:1");

}  // namespace
