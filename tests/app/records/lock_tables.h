// The tables the record locks read, for the tests of app/records: the demo
// database's persons, registrations, addresses and export protocol, with the
// tables that the answer import, the registration check, the lock's users,
// the scans of registrations and the database's settings add (described
// here until the demo database has them).
#pragma once

#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/settings_schema.h"

inline void DescribeLockTables(TSchemaDef* d) {
  using ksttest::demo::AddDemoTable;
  using ksttest::demo::kAutoKey;
  using ksttest::demo::kData;
  using ksttest::demo::kLink;
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddAddressDemoTables(d);
  ksttest::AddExportDemoTables(d);
  DescribeSettingsTable(d);
  ksttest::demo::UseNamed(d->FindSubSchemaAddr("HOSTSIDE"), "АдрМестЖит", "Адрес места жительства",
                          indLongInt, 11, kVisRight, kLink);
  AddDemoTable(d, "TER_ANSW", "Ответы по регистрациям ИГ",
               {{"КодОтвИГ", "Код ответа", indLongInt, 11, kAutoKey},
                {"КодЗаписи", "Код записи", indLongInt, 11, kLink},
                {"КодЗагруз", "Результат", indByte, 3, kData}});
  AddDemoTable(d, "REGPR_RF", "Протокол выгрузок регистраций гр. РФ",
               {{"КодЗаписРФ", "Код записи", indLongInt, 11, kAutoKey},
                {"КодПроток", "Код протокола", indLongInt, 11, kLink},
                {"КодРегРФ", "Код регистрации", indLongInt, 11, kLink},
                {"ДатаОбраб", "Дата обработки", indDate, 10, kData}});
  AddDemoTable(d, "ANSW_RF", "Ответы по регистрациям гр. РФ",
               {{"КодОтвРФ", "Код ответа", indLongInt, 11, kAutoKey},
                {"КодЗаписРФ", "Код записи", indLongInt, 11, kLink},
                {"КодЗагруз", "Результат", indByte, 3, kData}});
  AddDemoTable(d, "CHECKING", "Проверки регистраций",
               {{"КодПровер", "Код проверки", indLongInt, 11, kAutoKey},
                {"КодРегистр", "Код регистрации", indLongInt, 11, kLink},
                {"ДатаОтмены", "Дата отмены", indDate, 10, kData}});
  AddDemoTable(d, "USERS", "Пользователи",
               {{"ЛичныйКод", "Личный код", indLargeInt, 20, kAutoKey},
                {"ИмяПольз.", "Имя пользователя", indASCII, 40, kData | kSfIsMean}});
  AddDemoTable(d, "S_EVENT", "События",
               {{"КодСобыт", "Код события", indLongInt, 11, kAutoKey},
                {"Дата с", "Дата начала", indDate, 10, kData},
                {"Дата по", "Дата окончания", indDate, 10, kData}});
  AddDemoTable(d, "REG_FILE", "Сканы документов ИГ",
               {{"КодФайла", "Код файла", indLongInt, 11, kAutoKey},
                {"КодРегистр", "Код регистрации", indLongInt, 11, kLink},
                {"КодВидДок", "Вид документа", indByte, 3, kData}});
}
