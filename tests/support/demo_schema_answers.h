// The demo database's tables of the state system's answers to the sends of
// registrations of foreign guests: the answer rows ("REG_ANSW", one per
// answer file, linked to the protocol row "КодЗаписи"), their error texts
// ("ERR_ANSW") and the dictionary of the kinds of answers ("ANS_TYPE").
// Fields shared with other groups are found or added by name
// (demo::EnsureField). Included by tests/descriptions/schema/kst_test_util.h
// after its demo helpers.
#pragma once

// demo::DemoColumn and its helpers.
#include "tests/support/demo_schema_registrations.h"

namespace ksttest {

inline void AddAnswerDemoTables(TSchemaDef* d) {
  using demo::AddDemoTable;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kLink;

  AddDemoTable(d, "REG_ANSW", "Ответы на регистрации ИГ",
               {{"КодОтвета", "Код ответа", indLongInt, 11, kAutoKey},
                {"КодЗаписи", "Код записи", indLongInt, 11, kLink},
                {"ТипОтвета", "Тип ответа", indLongInt, 11, kData},
                {"КодЗагруз", "Результат", indByte, 3, kData},
                {"ДатаПрием", "Дата приёма", indDate, 10, kData},
                {"ВремПрием", "Время приёма", indTime, 8, kData},
                {"ИмяФайла", "Имя файла", indASCII, 100, kData}});
  AddDemoTable(d, "ERR_ANSW", "Ошибки ответов на регистрации ИГ",
               {{"КодОшОтв", "Код ошибки", indLongInt, 11, kAutoKey},
                {"КодОтвета", "Код ответа", indLongInt, 11, kLink},
                {"Text", "Текст", indASCII, 250, kData}});
  // The kinds of answers, which the packager's summary to the signer names.
  AddDemoTable(
      d, "ANS_TYPE", "Типы ответов",
      {{"ТипОтвета", "Тип ответа", indLongInt, 11, kSfPrimaryKey | kSfCanInput | kSfShowInGrid},
       {"Название", "Название", indASCII, 60, kData}});
}

}  // namespace ksttest
