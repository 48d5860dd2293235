// Importing 1,000 pre-registration files delivered loose into the import
// folder through the program's XML import (each file parsed, its person,
// citizenship, sex and registration address resolved through the
// dictionaries, its pre-registration and protocol rows written in one
// transaction, the file moved into the save folder, the run's log written)
// against SQLite and libxml2 doing the same per file: the file read and
// parsed, the attributes trimmed, the dictionaries looked up through an
// index, the pre-registration and the two protocol rows inserted in one
// transaction, the file moved.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/exchange/predreg_xml_importer.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/sys/identity.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/os/codepage.h"
#include "tests/app/exchange/predreg_import_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 1000;

std::string Name(int i) {
  char name[40];
  std::snprintf(name, sizeof name, "FrOrg2026%08d.xml", i);
  return name;
}

// One registration a file, in code page 1251 and declared so, as the
// partners' programs deliver them.
std::string Text(int i) {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root><registration room=\" " +
         std::to_string(100 + i % 300) +
         " \" dateIn=\"2026-03-15\" dateOut=\"2026-03-20\"><person lastName=\" Гость" +
         std::to_string(i) +
         "\" firstName=\"анна\" birthDate=\"1980-01-02\"><gender type=\"s_sex\" "
         "dictvalue=\"ж\"/><citizenship type=\"S_STATE\" dictvalue=\"" +
         (i % 2 == 0 ? "РОССИЯ" : "АВСТРИЯ") +
         "\"/></person><regAddress type=\"ADDR_REG\" dictvalue=\"1\"/></registration></root>";
}

void BM_PredRegXMLImport(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      TempDir dir, dbRoot;
      const std::string saved = StartDirectory;
      StartDirectory = dir.path();
      fs::create_directories(dir / "IMPORT");
      EngineConnection db{dbRoot.path(), predregtest::DescribeTables, "ST1", kFeatureKeyWithId};
      TMeridDB_Connection* c = db.Connection();
      testsupport::AddRow(c, "S_SEX", {{"КодПола", 1}, {"Пол", "М"}});
      testsupport::AddRow(c, "S_SEX", {{"КодПола", 2}, {"Пол", "Ж"}});
      testsupport::AddRow(c, "S_STATE", {{"КодГос-ва", 172}, {"Гос-во", "РОССИЯ"}});
      testsupport::AddRow(c, "S_STATE", {{"КодГос-ва", 40}, {"Гос-во", "АВСТРИЯ"}});
      testsupport::AddRow(c, "ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 1}, {"КодАктуал", 2}});
      for (int i = 0; i < kFiles; ++i) testsupport::WriteFile(dir / ("IMPORT/" + Name(i)), Text(i));
      state.ResumeTiming();
      ImportPredRegFromXML(c);
      state.PauseTiming();
      Owned<TMeridDB_Table> rows(c->OpenDataSet("PREDREG", true));
      if (rows->RecordCount() != kFiles) state.SkipWithError("files were refused");
      StartDirectory = saved;
    }
    state.ResumeTiming();
  }
}

// The attribute Name of the first element Element at or below Node, trimmed
// and in the database's code page (libxml2 hands texts over in UTF-8).
std::string Attribute(xmlNode* Node, const char* Element, const char* Name) {
  for (xmlNode* n = Node; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST Element) == 0) {
      xmlChar* value = xmlGetProp(n, BAD_CAST Name);
      std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
      xmlFree(value);
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      return os::Utf8ToCp1251(text);
    }
    if (std::string found = Attribute(n->children, Element, Name); !found.empty()) return found;
  }
  return std::string();
}

// Coded values are compared in upper case, as the import does (SQLite's
// upper() knows only ASCII).
std::string Upper(const std::string& Cp1251) {
  return os::Utf8ToCp1251(QString::fromUtf8(os::Cp1251ToUtf8(Cp1251)).toUpper().toStdString());
}

void BM_SQLitePredRegs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TempDir dir;
    fs::create_directories(dir / "IMPORT");
    fs::create_directories(dir / "SAVE");
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "predreg.db").c_str(), &db) != SQLITE_OK) std::abort();
    // The dictionaries hold the names as the import compares them, in
    // upper case.
    bench::SqlExec(db,
                   "CREATE TABLE s_sex(id INTEGER PRIMARY KEY, name TEXT);"
                   "CREATE INDEX s_sex_name ON s_sex(name);"
                   "CREATE TABLE s_state(id INTEGER PRIMARY KEY, name TEXT);"
                   "CREATE INDEX s_state_name ON s_state(name);"
                   "CREATE TABLE addr_reg(id INTEGER PRIMARY KEY, address INT, actual INT);"
                   "CREATE TABLE predreg(id INTEGER PRIMARY KEY, surname TEXT, name TEXT, "
                   "birth TEXT, sex INT, state INT, room TEXT, arrival TEXT, departure TEXT, "
                   "reg_address INT, mode INT);"
                   "CREATE TABLE prot_imp(id INTEGER PRIMARY KEY, loaded INT, file TEXT, "
                   "archive TEXT);"
                   "CREATE TABLE imp_reg(id INTEGER PRIMARY KEY, protocol INT, predreg INT);"
                   "INSERT INTO s_sex VALUES(1, 'М'), (2, 'Ж');"
                   "INSERT INTO s_state VALUES(172, 'РОССИЯ'), (40, 'АВСТРИЯ');"
                   "INSERT INTO addr_reg VALUES(1, 1, 2);");
    for (int i = 0; i < kFiles; ++i) testsupport::WriteFile(dir / ("IMPORT/" + Name(i)), Text(i));
    sqlite3_stmt* sex = bench::SqlPrepare(db, "SELECT id FROM s_sex WHERE name = ?");
    sqlite3_stmt* country = bench::SqlPrepare(db, "SELECT id FROM s_state WHERE name = ?");
    sqlite3_stmt* address = bench::SqlPrepare(db, "SELECT id FROM addr_reg WHERE id = ?");
    sqlite3_stmt* row = bench::SqlPrepare(
        db,
        "INSERT INTO predreg(surname, name, birth, sex, state, room, arrival, departure, "
        "reg_address, mode) VALUES(?,?,?,?,?,?,?,?,?,2)");
    sqlite3_stmt* protocol =
        bench::SqlPrepare(db, "INSERT INTO prot_imp(loaded, file, archive) VALUES(1, ?, '')");
    sqlite3_stmt* link =
        bench::SqlPrepare(db, "INSERT INTO imp_reg(protocol, predreg) VALUES(?,?)");
    const auto key = [](sqlite3_stmt* st) {
      if (sqlite3_step(st) != SQLITE_ROW) std::abort();
      const sqlite3_int64 k = sqlite3_column_int64(st, 0);
      sqlite3_reset(st);
      return k;
    };
    state.ResumeTiming();
    int done = 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir / "IMPORT")) files.push_back(entry.path());
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      const std::string bytes = testsupport::ReadFile(file.string());
      xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET);
      if (doc == nullptr) std::abort();
      xmlNode* root = xmlDocGetRootElement(doc);
      const std::string values[] = {
          Attribute(root, "person", "lastName"),     Attribute(root, "person", "firstName"),
          Attribute(root, "person", "birthDate"),    Attribute(root, "registration", "room"),
          Attribute(root, "registration", "dateIn"), Attribute(root, "registration", "dateOut")};
      const std::string sexCode = Upper(Attribute(root, "gender", "dictvalue"));
      const std::string stateName = Attribute(root, "citizenship", "dictvalue");
      const std::string addressKey = Attribute(root, "regAddress", "dictvalue");
      xmlFreeDoc(doc);
      sqlite3_bind_text(sex, 1, sexCode.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(country, 1, stateName.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(address, 1, std::stoll(addressKey));
      const sqlite3_int64 sexKey = key(sex), stateKey = key(country), addrKey = key(address);
      bench::SqlExec(db, "BEGIN");
      for (int n = 0; n < 3; ++n)
        sqlite3_bind_text(row, 1 + n, values[n].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(row, 4, sexKey);
      sqlite3_bind_int64(row, 5, stateKey);
      for (int n = 3; n < 6; ++n)
        sqlite3_bind_text(row, 3 + n, values[n].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(row, 9, addrKey);
      if (sqlite3_step(row) != SQLITE_DONE) std::abort();
      sqlite3_reset(row);
      const sqlite3_int64 predreg = sqlite3_last_insert_rowid(db);
      sqlite3_bind_text(protocol, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(protocol) != SQLITE_DONE) std::abort();
      sqlite3_reset(protocol);
      sqlite3_bind_int64(link, 1, sqlite3_last_insert_rowid(db));
      sqlite3_bind_int64(link, 2, predreg);
      if (sqlite3_step(link) != SQLITE_DONE) std::abort();
      sqlite3_reset(link);
      bench::SqlExec(db, "COMMIT");
      fs::rename(file, dir / ("SAVE/" + name));
      ++done;
    }
    state.PauseTiming();
    if (done != kFiles) std::abort();
    for (sqlite3_stmt* st : {sex, country, address, row, protocol, link}) sqlite3_finalize(st);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_PredRegXMLImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLitePredRegs)->Unit(benchmark::kMillisecond)->Iterations(1);
KALO_RATIO("prereg_xml_import_vs_sqlite", "BM_PredRegXMLImport/iterations:1",
           "BM_SQLitePredRegs/iterations:1");

}  // namespace
