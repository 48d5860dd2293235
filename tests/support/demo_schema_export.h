// The demo database's export protocol tables: the protocolled sends
// ("PROTOCOL") with the per-record
// history of registrations of foreign guests ("REG_PROT"), and the prepared
// sends ("PRJ_PROT") with their per-record rows and refusal texts, of
// foreign guests ("PRJ_RGIG", "EXP_ERIG") and of Russian citizens
// ("PRJ_RGRF", "EXP_ERRF"). Fields shared
// with other groups are found or added by name (demo::EnsureField). Included
// by tests/descriptions/schema/kst_test_util.h after its demo helpers.
#pragma once

#include <initializer_list>

// demo::DemoColumn and its helpers.
#include "tests/support/demo_schema_registrations.h"

namespace ksttest {

inline void AddExportDemoTables(TSchemaDef* d) {
  using demo::AddDemoTable;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kLink;

  // The fields every send's row has, protocolled or prepared.
  const std::initializer_list<demo::DemoColumn> send = {
      {"ТипВыгруз", "Тип выгрузки", indLongInt, 11, kLink},
      {"НачалДата", "Начальная дата", indDate, 10, kData},
      {"НачВремя", "Начальное время", indTime, 8, kData},
      {"КонечДата", "Конечная дата", indDate, 10, kData},
      {"КонечВремя", "Конечное время", indTime, 8, kData},
      {"ДатаВыгруз", "Дата выгрузки", indDate, 10, kLink},
      {"ВремяВыгр", "Время выгрузки", indTime, 8, kData},
      {"КодРежВыгр", "Режим выгрузки", indLongInt, 11, kData},
      {"КодРежЗагр", "Режим загрузки", indLongInt, 11, kData}};

  TSubSchema* protocol = AddDemoTable(d, "PROTOCOL", "Протокол выгрузок",
                                      {{"КодПроток", "Код протокола", indLongInt, 11, kAutoKey}});
  demo::AddColumns(d, protocol, send);
  // The packager links each send to the prepared one it packed and to the
  // user who packed it.
  demo::AddColumns(d, protocol,
                   {{"N посылки", "Номер посылки", indLongInt, 11, kData},
                    {"КодПрВыгр", "Код подготовленной выгрузки", indLongInt, 11, kLink},
                    {"КтоВвел", "Кто ввёл", indLongInt, 11, kData}});

  AddDemoTable(d, "REG_PROT", "Протокол выгрузок регистраций ИГ",
               {{"КодЗаписи", "Код записи", indLongInt, 11, kAutoKey},
                {"КодПроток", "Код протокола", indLongInt, 11, kLink},
                {"ПослВыгр", "Последняя выгрузка", indBoolean, 1, kData},
                {"КодРегистр", "Код регистрации", indLongInt, 11, kLink},
                {"КодПрВыгИГ", "Код подготовленной выгрузки", indLongInt, 11, kLink},
                {"ДатаОбраб", "Дата обработки", indDate, 10, kData},
                {"ВремяОбраб", "Время обработки", indTime, 8, kData}});

  TSubSchema* prepared =
      AddDemoTable(d, "PRJ_PROT", "Подготовленные выгрузки",
                   {{"КодПрВыгр", "Код подготовленной выгрузки", indLongInt, 11, kAutoKey}});
  demo::AddColumns(d, prepared, send);
  demo::AddColumns(d, prepared,
                   {{"КодРежПос", "Режим посылки", indLongInt, 11, kData},
                    {"ПовторПос", "Повтор посылки", indLongInt, 11, kData},
                    {"Обработана", "Обработана", indBoolean, 1, kLink},
                    {"КтоВвел", "Кто ввёл", indLongInt, 11, kData}});

  AddDemoTable(d, "PRJ_RGIG", "Подготовленные регистрации ИГ",
               {{"КодПрВыгИГ", "Код записи", indLongInt, 11, kAutoKey},
                {"КодПрВыгр", "Код подготовленной выгрузки", indLongInt, 11, kLink},
                {"КодРегистр", "Код регистрации", indLongInt, 11, kLink},
                {"ИмяФайла", "Имя файла", indASCII, 100, kData},
                {"КодЗагруз", "Результат", indByte, 3, kData},
                {"ПослЭксп", "Последний экспорт", indBoolean, 1, kData}});

  AddDemoTable(d, "EXP_ERIG", "Ошибки экспорта регистраций ИГ",
               {{"КодОшибки", "Код ошибки", indLongInt, 11, kAutoKey},
                {"КодПрВыгИГ", "Код записи", indLongInt, 11, kLink},
                {"Text", "Текст", indASCII, 250, kData}});

  AddDemoTable(d, "PRJ_RGRF", "Подготовленные регистрации гр. РФ",
               {{"КодПрВыгРФ", "Код записи", indLongInt, 11, kAutoKey},
                {"КодПрВыгр", "Код подготовленной выгрузки", indLongInt, 11, kLink},
                {"КодРегРФ", "Код регистрации", indLongInt, 11, kLink},
                {"ИмяФайла", "Имя файла", indASCII, 100, kData},
                {"КодЗагруз", "Результат", indByte, 3, kData},
                {"ПослЭксп", "Последний экспорт", indBoolean, 1, kData}});

  AddDemoTable(d, "EXP_ERRF", "Ошибки экспорта регистраций гр. РФ",
               {{"КодОшибки", "Код ошибки", indLongInt, 11, kAutoKey},
                {"КодПрВыгРФ", "Код записи", indLongInt, 11, kLink},
                {"Text", "Текст", indASCII, 250, kData}});
}

// The options of each protocolled send's package ("PROT_OPT"), apart: the
// export's dialog works without them too.
inline void AddSendOptionsDemoTable(TSchemaDef* d) {
  using demo::kAutoKey;
  using demo::kData;
  using demo::kLink;
  demo::AddDemoTable(d, "PROT_OPT", "Параметры посылок",
                     {{"КодПарПос", "Код", indLongInt, 11, kAutoKey},
                      {"КодПроток", "Код протокола", indLongInt, 11, kLink},
                      {"Размер", "Размер", indLongInt, 11, kData},
                      {"КодРежПос", "Режим посылки", indLongInt, 11, kData},
                      {"ПовторПос", "Повтор посылки", indLongInt, 11, kData}});
}

}  // namespace ksttest
