// Importing 1,000 answers to sent notifications from the mail folder
// through the program's answer import (listing, each file checked against
// its registration, its protocol row and send, the registration, the
// protocol row and the answer table written in one transaction, the file
// moved into the save folder) against SQLite doing the same per file: the
// file read and parsed with libxml2, the registration and the send found
// through their keys and an index, the two rows updated and the answer
// inserted in one transaction, the file moved.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/common/registration_export_types.h"
#include "app/exchange/answer_importer_class.h"
#include "app/exchange/hotel_answer_importer.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/sys/identity.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/export/export_types.h"
#include "platform/classes/fields.h"
#include "tests/app/exchange/answer_import_tables.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
constexpr int kAnswers = 1000;

std::string Name(int64_t Key) {
  return std::string("MigCs") + answertest::kStamp + "W" + std::to_string(Key) + "W1W" +
         answertest::kOwner + "W.xml";
}
std::string Text(int64_t Key) {
  return answertest::Answer(
      "MigCase", answertest::Success("CASE-" + std::to_string(Key), "R-" + std::to_string(Key)));
}

void BM_AnswerImport(benchmark::State& state) {
  if (ExportTerritoryTypes.empty()) RegisterRegistrationExportTypes();
  // The importer's class as the program's start registers it.
  InstallAnswerImporterClassHandler(true);
  SetupAppEventHandler(kEvImportAnswers, ProcToEventHandler(&answertest::ChooseImporterBySlot),
                       true);
  for (auto _ : state) {
    state.PauseTiming();
    {
      TempDir dir, dbRoot;
      const std::string saved = StartDirectory;
      StartDirectory = dir.path();
      fs::create_directories(dir / "MAIL");
      EngineConnection db{dbRoot.path(), answertest::DescribeTables, "ST1", kFeatureKeyWithId};
      TMeridDB_Connection* c = db.Connection();
      WriteStringSettingToDB(c, kOwnerIdKey, answertest::kOwner);
      WriteStringSettingToDB(c, kCompanyIdSettingKey, "4711");
      Owned<TMeridDB_Table> sends(c->OpenDataSet("PROTOCOL", true));
      sends->Append();
      sends->FieldByName("ТипВыгруз")->SetAsInteger(2);
      sends->FieldByName("N посылки")->SetAsInteger(1);
      sends->FieldByName("ДатаВыгруз")->SetAsDateTime(testsupport::Day(2026, 3, 15));
      sends->FieldByName("ВремяВыгр")->SetAsDateTime((9 * 3600 + 30 * 60) / 86400.0);
      sends->Post();
      const int32_t send = sends->FieldByName("КодПроток")->AsInteger();
      Owned<TMeridDB_Table> registrations(c->OpenDataSet("REGISTRY", true));
      Owned<TMeridDB_Table> rows(c->OpenDataSet("REG_PROT", true));
      for (int i = 0; i < kAnswers; ++i) {
        registrations->Append();
        registrations->Post();
        const int32_t key = registrations->FieldByName("КодРегистр")->AsInteger();
        registrations->Edit();
        registrations->FieldByName("ТеррИд")->SetAsString("CASE-" + std::to_string(key));
        registrations->Post();
        rows->Append();
        rows->FieldByName("КодПроток")->SetAsInteger(send);
        rows->FieldByName("КодРегистр")->SetAsInteger(key);
        rows->Post();
        testsupport::WriteFile(dir / ("MAIL/" + Name(key)), Text(key));
      }
      state.ResumeTiming();
      RunImportAnswers(c, nullptr);
      state.PauseTiming();
      Owned<TMeridDB_Table> answers(c->OpenDataSet("TER_ANSW", true));
      if (answers->RecordCount() != kAnswers) std::abort();
      StartDirectory = saved;
    }
    state.ResumeTiming();
  }
}

// The text of the first element Name below Node, "" when none.
std::string ElementText(xmlNode* Node, const char* Name) {
  for (xmlNode* n = Node; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST Name) == 0) {
      xmlChar* content = xmlNodeGetContent(n);
      std::string text = reinterpret_cast<const char*>(content);
      xmlFree(content);
      return text;
    }
    if (std::string found = ElementText(n->children, Name); !found.empty()) return found;
  }
  return std::string();
}

void BM_SQLiteAnswers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TempDir dir;
    fs::create_directories(dir / "MAIL");
    fs::create_directories(dir / "SAVE");
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "answers.db").c_str(), &db) != SQLITE_OK) std::abort();
    bench::SqlExec(db,
                   "CREATE TABLE registry(id INTEGER PRIMARY KEY, case_id TEXT, umms TEXT);"
                   "CREATE TABLE protocol(id INTEGER PRIMARY KEY, number INT, day TEXT);"
                   "CREATE TABLE reg_prot(id INTEGER PRIMARY KEY, protocol INT, registry INT, "
                   "processed TEXT);"
                   "CREATE INDEX reg_prot_registry ON reg_prot(registry);"
                   "CREATE TABLE ter_answ(id INTEGER PRIMARY KEY, reg_prot INT, type INT, "
                   "result INT, file TEXT);"
                   "CREATE INDEX ter_answ_row ON ter_answ(reg_prot);"
                   "BEGIN; INSERT INTO protocol VALUES(1, 1, '20260315093000');");
    for (int key = 1; key <= kAnswers; ++key) {
      const std::string row = "INSERT INTO registry VALUES(" + std::to_string(key) + ", 'CASE-" +
                              std::to_string(key) + "', NULL); INSERT INTO reg_prot VALUES(" +
                              std::to_string(key) + ", 1, " + std::to_string(key) + ", NULL);";
      bench::SqlExec(db, row.c_str());
      testsupport::WriteFile(dir / ("MAIL/" + Name(key)), Text(key));
    }
    bench::SqlExec(db, "COMMIT");
    sqlite3_stmt* registration = bench::SqlPrepare(db, "SELECT case_id FROM registry WHERE id = ?");
    sqlite3_stmt* sent = bench::SqlPrepare(
        db,
        "SELECT r.id FROM reg_prot r JOIN protocol p ON p.id = r.protocol WHERE r.registry = ? "
        "AND p.number = ? AND p.day = ?");
    sqlite3_stmt* answered = bench::SqlPrepare(db, "SELECT 1 FROM ter_answ WHERE reg_prot = ?");
    sqlite3_stmt* umms = bench::SqlPrepare(db, "UPDATE registry SET umms = ? WHERE id = ?");
    sqlite3_stmt* processed =
        bench::SqlPrepare(db, "UPDATE reg_prot SET processed = datetime('now') WHERE id = ?");
    sqlite3_stmt* answer = bench::SqlPrepare(
        db, "INSERT INTO ter_answ(reg_prot, type, result, file) VALUES(?, 2, 1, ?)");
    state.ResumeTiming();
    int done = 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir / "MAIL")) files.push_back(entry.path());
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      char stamp[15] = {};
      long long key = 0, number = 0;
      if (std::sscanf(name.c_str(), "MigCs%14[0-9]W%lldW%lldW", stamp, &key, &number) != 3)
        std::abort();
      const std::string bytes = testsupport::ReadFile(file.string());
      xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET);
      if (doc == nullptr) std::abort();
      xmlNode* root = xmlDocGetRootElement(doc);
      const std::string caseId = ElementText(root, "externalCaseId");
      const std::string ummsId = ElementText(root, "ummsId");
      xmlFreeDoc(doc);
      bench::SqlExec(db, "BEGIN");
      sqlite3_bind_int64(registration, 1, key);
      if (sqlite3_step(registration) != SQLITE_ROW ||
          caseId != reinterpret_cast<const char*>(sqlite3_column_text(registration, 0)))
        std::abort();
      sqlite3_reset(registration);
      sqlite3_bind_int64(sent, 1, key);
      sqlite3_bind_int64(sent, 2, number);
      sqlite3_bind_text(sent, 3, stamp, -1, SQLITE_STATIC);
      if (sqlite3_step(sent) != SQLITE_ROW) std::abort();
      const sqlite3_int64 row = sqlite3_column_int64(sent, 0);
      sqlite3_reset(sent);
      sqlite3_bind_int64(answered, 1, row);
      if (sqlite3_step(answered) == SQLITE_ROW) std::abort();
      sqlite3_reset(answered);
      sqlite3_bind_text(umms, 1, ummsId.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(umms, 2, key);
      sqlite3_bind_int64(processed, 1, row);
      sqlite3_bind_int64(answer, 1, row);
      sqlite3_bind_text(answer, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      for (sqlite3_stmt* st : {umms, processed, answer}) {
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
      }
      bench::SqlExec(db, "COMMIT");
      fs::rename(file, dir / ("SAVE/" + name));
      ++done;
    }
    state.PauseTiming();
    if (done != kAnswers) std::abort();
    for (sqlite3_stmt* st : {registration, sent, answered, umms, processed, answer})
      sqlite3_finalize(st);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_AnswerImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLiteAnswers)->Unit(benchmark::kMillisecond)->Iterations(1);
KALO_RATIO("answer_import_vs_sqlite", "BM_AnswerImport/iterations:1",
           "BM_SQLiteAnswers/iterations:1");

}  // namespace
