// A database with the demo's registrations, sends and answer tables, the
// program's export types registered, the start directory in a fresh folder
// with its mail folder, and the answer import run through the program's
// choice of importer (the tables and texts: answer_import_tables.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/common/registration_export_types.h"
#include "app/workspace/prj_cnstr.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/export/export_types.h"
#include "guestdomain/import/answer_importer.h"
#include "platform/classes/fields.h"
#include "tests/app/exchange/answer_import_tables.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/settings_schema.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"

namespace answertest {

class AnswerImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ExportTerritoryTypes.empty()) RegisterRegistrationExportTypes();
    savedStart_ = StartDirectory;
    StartDirectory = dir_.path();
    std::filesystem::create_directories(dir_ / "MAIL");
    SetupAppEventHandler(kEvImportAnswers, ProcToEventHandler(&ChooseImporterBySlot), true);
    WriteStringSettingToDB(C(), kOwnerIdKey, kOwner);
  }
  void TearDown() override {
    SetupAppEventHandler(kEvImportAnswers, ProcToEventHandler(&ChooseImporterBySlot), false);
    StartDirectory = savedStart_;
  }

  TMeridDB_Connection* C() const { return db_.Connection(); }

  // Appends a row; its key (the auto-assigned field Key).
  int32_t Add(const char* table, const char* key, testsupport::TRowValues values) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(table, true));
    t->Append();
    for (const auto& [name, value] : values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
    return t->FieldByName(key)->AsInteger();
  }
  // A "PROTOCOL" send of the export type at kStamp with its send number.
  int32_t AddSend(int32_t type, int32_t number) {
    return Add("PROTOCOL", "КодПроток",
               {{"ТипВыгруз", type},
                {"N посылки", number},
                {"ДатаВыгруз", testsupport::Day(2026, 3, 15)},
                {"ВремяВыгр", (9 * 3600 + 30 * 60) / 86400.0}});
  }
  // A field of each row of the table in key order ("" for null).
  std::vector<std::string> Column(const char* table, const char* field) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(table, true));
    std::vector<std::string> values;
    for (t->First(); !t->Eof(); t->Next()) {
      TField* f = t->FieldByName(field);
      values.push_back(f->IsNull() ? "" : f->AsString());
    }
    return values;
  }
  std::string Field(const char* table, const char* keyField, int32_t key, const char* field) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(table, true));
    for (t->First(); !t->Eof(); t->Next()) {
      if (t->FieldByName(keyField)->AsInteger() == key) {
        TField* f = t->FieldByName(field);
        return f->IsNull() ? "" : f->AsString();
      }
    }
    return "<no row>";
  }

  void Mail(const std::string& name, const std::string& text) {
    testsupport::WriteFile(dir_ / ("MAIL/" + name), text);
  }
  bool Saved(const std::string& name) { return std::filesystem::exists(dir_ / ("SAVE/" + name)); }
  bool Refused(const std::string& name) {
    return std::filesystem::exists(dir_ / ("ERROR/" + name));
  }
  // The protocol with its items unwrapped.
  std::string Log() {
    std::string log = testsupport::ReadFile(dir_ / kImportAnswersLogName);
    for (size_t at; (at = log.find(" \r\n")) != std::string::npos;) log.erase(at + 1, 2);
    return log;
  }

  // Record keys come from the key-with-id feature, as in the program.
  TempDir dbRoot_;
  EngineConnection db_{dbRoot_.path(), DescribeTables, "ST1", kFeatureKeyWithId};
  TempDir dir_;
  std::string savedStart_;
};

}  // namespace answertest
