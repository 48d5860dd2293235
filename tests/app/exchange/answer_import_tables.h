// The tables of the answer import, the owner and export time of the sends,
// the program's choice of importer and the answer texts, for the answer
// import's tests and its bench.
//
// The demo database lacks the answer tables the import writes ("ANS_COMP",
// "T_ERR_IG", "T_ERR_RF") and some of their fields (the receiving time and
// file of "TER_ANSW" and "ANSW_RF"); they are added here as the importers
// write them.
#pragma once

#include <string>
#include <vector>

#include "app/workspace/prj_cnstr.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "guestdomain/import/answer_importer.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/settings_schema.h"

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
