// The small database of the engine dataset tests: GUESTS (ID long, the main
// key; NAME text 20, a key; ROOM text 6) and PHOTOS (ID long, the main key,
// NOTE text 10, and the binary-data descriptor fields).
#pragma once

#include <string>

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace dbuitest {

inline void DescribeGuests(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  tpSchemaField* room = field("ROOM", indASCII, 6);
  tpSchemaField* note = field("NOTE", indASCII, 10);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, name, kSfKey);
  dbtest::Use(guests, room, kSfData);
  TSubSchema* photos = dbtest::AddTable(d, "PHOTOS", "Снимки", kSubKindEngine);
  dbtest::Use(photos, id, kSfMain | kSfUnique);
  dbtest::Use(photos, note, kSfData);
  for (const char* name : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"}) {
    dbtest::Use(photos, field(name, indLongInt, 11), kSfData);
  }
}

}  // namespace dbuitest
