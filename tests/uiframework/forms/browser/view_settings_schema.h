// The schema of the view-settings tests: a stay that refers to a person
// twice and to the stay before it.
//
// TOWNS "Города": TID (long, main), TOWN_NAME (text 20, "Город").
// PERSON "Лица": PID (long, main), NAME (text 20, "Имя"), TID (key: the
//   person's town).
// STAYS "Проживание": SID (long, main), GUEST and PAYER (keys on PERSON,
//   "Гость" and "Плательщик"), NIGHTS (long, "Ночей"), PREV (key on STAYS:
//   the stay before), NOTE (memo).
#pragma once

#include <string>

#include "tests/dblayer/tables/engine_db.h"

namespace viewtest {

// Adds the three tables to the schema.
inline void DescribeViewTables(TSchemaDef* d) {
  const auto field = [d](const char* name, const char* title, DataType type, uint16_t size) {
    return dbtest::AddSchemaField(d, new tpSchemaField(d), name, title, type, size);
  };
  tpSchemaField* tid = field("TID", "", indLongInt, 11);
  tpSchemaField* town = field("TOWN_NAME", "Город", indASCII, 20);
  tpSchemaField* pid = field("PID", "", indLongInt, 11);
  tpSchemaField* name = field("NAME", "Имя", indASCII, 20);
  tpSchemaField* sid = field("SID", "", indLongInt, 11);
  tpSchemaField* nights = field("NIGHTS", "Ночей", indLongInt, 11);
  tpSchemaField* note = field("NOTE", "", indMemo, 10);
  const uint32_t main = kSfMain | kSfUnique | kSfShowInGrid;
  const uint32_t data = kSfData | kSfShowInGrid;
  const uint32_t key = kSfKey | kSfShowInGrid;
  TSubSchema* towns = dbtest::AddTable(d, "TOWNS", "Города", kSubKindEngine);
  dbtest::Use(towns, tid, main);
  dbtest::Use(towns, town, data);
  TSubSchema* person = dbtest::AddTable(d, "PERSON", "Лица", kSubKindEngine);
  dbtest::Use(person, pid, main);
  dbtest::Use(person, name, data);
  dbtest::Use(person, tid, key);
  TSubSchema* stays = dbtest::AddTable(d, "STAYS", "Проживание", kSubKindEngine);
  dbtest::Use(stays, sid, main);
  dbtest::Use(stays, pid, key, "GUEST", "Гость");
  dbtest::Use(stays, pid, key, "PAYER", "Плательщик");
  dbtest::Use(stays, nights, data);
  dbtest::Use(stays, sid, key, "PREV", "Предыдущее");
  dbtest::Use(stays, note, data);
}

inline TSchemaDef* ViewSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  DescribeViewTables(d);
  return d;
}

}  // namespace viewtest
