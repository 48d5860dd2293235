// The demo description's dictionary of duplicate rules: "SLV_CLN" lists the
// fields of each rule, linked by "КодТаблицы" to the table catalogue
// "S_TABLES", which names the table ("Таблица") and says whether its rule is
// checked ("КонтрКлюч"). The duplicate control reads both when a database
// opens and on every post of a table; the demo keeps no rules, only their
// tables. Fields shared with other groups are found or added by name. Test
// databases that a program of the system opens in a process of its own
// (where no test answers a box) add them too.
//
// Included by kst_test_util.h after its demo:: helpers; not on its own.
#pragma once

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

namespace ksttest {

// A description without the table catalogue gets one of its own.
inline void AddDuplicateRuleDemoTables(TSchemaDef* d) {
  using demo::EnsureField;
  using demo::Use;
  tpSchemaField* tableCode = EnsureField(d, "КодТаблицы", "Код таблицы", indInteger, 10, kVisRight);
  TSubSchema* tables = d->FindSubSchemaAddr("S_TABLES");
  if (tables == nullptr) {
    tables = demo::AddTable(d, "S_TABLES", "Таблицы", kSubKindEngine);
    Use(tables, tableCode, kSfPrimaryKey | kSfCanInput);
    Use(tables, EnsureField(d, "Таблица", "Таблица", indASCII, 20, kVisLeft),
        kSfData | kSfCanInput | kSfIsMean);
  }
  Use(tables, EnsureField(d, "КонтрКлюч", "Контроль ключа", indBoolean, 1, kVisCenter),
      kSfData | kSfCanInput | kSfCanEdit);
  TSubSchema* fields = demo::AddTable(d, "SLV_CLN", "Поля правил дублирования", kSubKindEngine);
  Use(fields, tableCode, kSfKey | kSfCanInput);
  Use(fields, EnsureField(d, "Поле", "Поле", indASCII, 20, kVisLeft),
      kSfData | kSfCanInput | kSfCanEdit);
}

}  // namespace ksttest
