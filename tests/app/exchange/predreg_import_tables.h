// The tables the pre-registration imports read and write, for the tests and
// the bench. Besides the demo's tables of the imports (their protocol, the
// state system's codes, the dictionary of sexes "S_SEX") it takes the
// dictionary of relations ("TYPE_SV"), three user dictionaries ("EXT_STAT",
// "EXT_TPMD", "EXT_REG", the regions named by the outside programs' codes),
// the subdivision code and start of "S_FMS" and the name of "TP_MD_HS",
// which the demo lacks.
#pragma once

#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/settings_schema.h"

namespace predregtest {

inline void DescribeTables(TSchemaDef* d) {
  using ksttest::demo::AddColumns;
  using ksttest::demo::AddDemoTable;
  using ksttest::demo::kAutoKey;
  using ksttest::demo::kData;
  using ksttest::demo::kLink;
  // Typed before the groups below take them by name.
  for (const char* date : {"ДатаРегист", "ДатаУбытия", "Выдан ДУЛ", "Выдан ДПП", "ПДатаРеш",
                           "МДатаВъезд", "МСрокПреб", "Дата с", "ПДействС"})
    ksttest::demo::EnsureField(d, date, date, indDate, 10, kVisCenter);
  // Addresses before the pre-registrations, whose fields of the same names
  // (the address key, region, street) then keep the address's types.
  ksttest::AddPersonDemoTables(d);
  ksttest::AddAddressDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  AddColumns(d, d->FindSubSchemaAddr("S_FMS"),
             {{"КодПодрФМС", "Код подразделения", indASCII, 7, kData},
              {"Дата с", "Действует с", indDate, 10, kData}});
  AddColumns(d, d->FindSubSchemaAddr("TP_MD_HS"), {{"Название", "Название", indASCII, 30, kData}});
  ksttest::AddSexDemoTable(d);
  AddDemoTable(d, "EXT_STAT", "Государства для внешних программ",
               {{"КодГос-ва", "Государство", indLongInt, 11, kLink},
                {"Гос-во", "Код государства", indASCII, 60, kData}});
  AddDemoTable(d, "EXT_TPMD", "Типы модификаторов дома для внешних программ",
               {{"КодВнТпМд", "Код", indLongInt, 11, kAutoKey},
                {"ТипМодфДом", "Тип модификатора", indLongInt, 11, kLink},
                {"Название", "Название", indASCII, 30, kData},
                {"Поле", "Поле адреса", indASCII, 30, kData}});
  AddDemoTable(d, "EXT_REG", "Регионы для внешних программ",
               {{"КодВнРег", "Код", indLongInt, 11, kAutoKey},
                {"AOID", "Идентификатор записи", indASCII, 36, kData},
                {"FORMALNAME", "Наименование", indASCII, 120, kData}});
  AddDemoTable(d, "TYPE_SV", "Типы связи",
               {{"ТипСвязи", "Тип связи", indByte, 3, kAutoKey},
                {"НазвСвязи", "Название", indASCII, 30, kData}});
  ksttest::AddPredRegCSVDemoTables(d);
  // The import's bounds are read from SETTINGS.
  DescribeSettingsTable(d);
}

}  // namespace predregtest
