// A database with the demo's registrations, sends and answer tables, the
// program's export types registered, the start directory in a fresh folder
// with its mail folder, and the answer import run through the program's
// choice of importer.
//
// The demo database lacks the answer tables the import writes ("ANS_COMP",
// "T_ERR_IG", "T_ERR_RF") and some of their fields (the receiving time and
// file of "TER_ANSW" and "ANSW_RF"); they are added here as the importers
// write them.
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
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/settings_schema.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"

namespace answertest {

inline void DescribeTables(TSchemaDef* d) {
  using ksttest::demo::AddColumns;
  using ksttest::demo::AddDemoTable;
  using ksttest::demo::kAutoKey;
  using ksttest::demo::kData;
  using ksttest::demo::kLink;
  DescribeSettingsTable(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  for (const char* table : {"REGISTRY", "REG_RF"})
    AddColumns(d, d->FindSubSchemaAddr(table),
               {{"ТеррИд", "Идентификатор в системе учёта", indASCII, 32, kData}});
  const std::initializer_list<ksttest::demo::DemoColumn> received = {
      {"ДатаПрием", "Дата приёма", indDate, 10, kData},
      {"ВремПрием", "Время приёма", indTime, 8, kData},
      {"ИмяФайла", "Имя файла", indASCII, 100, kData}};
  AddColumns(d, d->FindSubSchemaAddr("TER_ANSW"), received);
  TSubSchema* rf = d->FindSubSchemaAddr("ANSW_RF");
  AddColumns(d, rf, {{"ТипОтвета", "Тип ответа", indByte, 3, kData}});
  AddColumns(d, rf, received);
  // The texts of "T_ERR_IG" are unique here, so a test can make the
  // import fail after it has written the first rows of an answer.
  AddDemoTable(d, "T_ERR_IG", "Ошибки ответов по регистрациям ИГ",
               {{"КодОшОтвИГ", "Код ошибки", indLongInt, 11, kAutoKey},
                {"КодОтвИГ", "Код ответа", indLongInt, 11, kLink},
                {"Text", "Текст", indASCII, 250, kData | kSfUnique}});
  AddDemoTable(d, "T_ERR_RF", "Ошибки ответов по регистрациям граждан РФ",
               {{"КодОшОтвРФ", "Код ошибки", indLongInt, 11, kAutoKey},
                {"КодОтвРФ", "Код ответа", indLongInt, 11, kLink},
                {"Text", "Текст", indASCII, 250, kData}});
  TSubSchema* hotel = AddDemoTable(d, "ANS_COMP", "Ответы на регистрацию гостиницы",
                                   {{"КодОтвКомп", "Код ответа", indLongInt, 11, kAutoKey},
                                    {"КодПроток", "Код протокола", indLongInt, 11, kLink},
                                    {"КодЗагруз", "Результат загрузки", indByte, 3, kData}});
  AddColumns(d, hotel, received);
}

inline constexpr char kOwner[] = "7707701234";
// The export time of the sends below, as it stands in the names.
inline constexpr char kStamp[] = "20260315093000";

// The program's wiring of the importer class, as its start installs it.
inline void ChooseImporterBySlot(void*, TComEvent& Event) {
  CallEventSlot(kAnswerImporterClassSlot, Event);
}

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

// Answer texts (code page 1251, declared so).
inline std::string Answer(const std::string& entityType, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><response>" +
         (entityType.empty() ? std::string() : "<entityType>" + entityType + "</entityType>") +
         body + "</response>";
}
inline std::string Success(const std::string& caseId, const std::string& ummsId,
                           const std::string& notification = "") {
  return "<success>" +
         (notification.empty() ? std::string()
                               : "<notificationNumber>" + notification + "</notificationNumber>") +
         "<externalSystemId>SYS</externalSystemId><externalCaseId>" + caseId +
         "</externalCaseId><ummsId>" + ummsId + "</ummsId></success>";
}
inline std::string Error(const std::string& caseId, const std::vector<std::string>& texts,
                         bool withFile = false) {
  std::string body = "<error>";
  for (const std::string& t : texts) body += "<errorMsg>" + t + "</errorMsg>";
  if (!caseId.empty()) body += "<externalCaseId>" + caseId + "</externalCaseId>";
  if (withFile) body += "<xml><fileName>a.xml</fileName><fileData>QUJD</fileData></xml>";
  return body + "</error>";
}

}  // namespace answertest
