// The demo database's tables of the check of registrations: the checks
// themselves ("CHECKING", one row per mark, kept after it is cancelled) and
// the known error texts by document type ("S_ER_TXT"). The check also reads
// the answers' error texts ("T_ERR_IG"), which the protocol tables describe.
// Fields shared with other groups are found or added by name. Included by
// tests/descriptions/schema/kst_test_util.h after its demo helpers.
#pragma once

namespace ksttest {

inline void AddCheckDemoTables(TSchemaDef* d) {
  using demo::AddDemoTable;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kLink;

  AddDemoTable(d, "CHECKING", "Проверки регистраций",
               {{"КодПровер", "Код проверки", indLongInt, 11, kAutoKey},
                {"КодРегистр", "Код регистрации", indLongInt, 11, kLink},
                {"КодТекстОш", "Известная ошибка", indLongInt, 11, kLink},
                {"ДатаПровер", "Дата проверки", indDate, 10, kData},
                {"ВремПровер", "Время проверки", indTime, 8, kData},
                {"Проверил", "Проверил", indLargeInt, 20, kData},
                {"ДатаОтмены", "Дата отмены", indDate, 10, kData},
                {"ВремОтмены", "Время отмены", indTime, 8, kData},
                {"Отменил", "Отменил", indLargeInt, 20, kData}});
  AddDemoTable(d, "S_ER_TXT", "Известные ошибки по видам документов",
               {{"КодТекстОш", "Известная ошибка", indLongInt, 11, kAutoKey},
                {"КодВидДок", "Вид документа", indByte, 3, kLink},
                {"ТекстОшиб", "Текст ошибки", indASCII, 250, kData | kSfIsMean}});
}

}  // namespace ksttest
