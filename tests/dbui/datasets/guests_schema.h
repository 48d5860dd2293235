// The small database of the engine dataset tests: GUESTS (ID long, the main
// key; NAME text 20, a key; ROOM text 6; the access category) and PHOTOS (ID long, the main key,
// NOTE text 10, and the binary-data descriptor fields).
#pragma once

#include <string>
#include <vector>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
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
  tpSchemaField* category = field("КатгДоступ", indByte, 3);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, name, kSfKey);
  dbtest::Use(guests, room, kSfData);
  dbtest::Use(guests, category, kSfData);
  TSubSchema* photos = dbtest::AddTable(d, "PHOTOS", "Снимки", kSubKindEngine);
  dbtest::Use(photos, id, kSfMain | kSfUnique);
  dbtest::Use(photos, note, kSfData);
  for (const char* name : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"}) {
    dbtest::Use(photos, field(name, indLongInt, 11), kSfData);
  }
}

// Adds guests through a dataset of `connection`: ID from `firstId` on, the
// names in order, and the access categories when given.
inline void AddGuests(TMeridDB_Connection* connection, int firstId,
                      const std::vector<std::string>& names,
                      const std::vector<int>& categories = {}) {
  Owned<TMeridDB_Table> guests(connection->OpenDataSet("GUESTS", true));
  for (size_t i = 0; i < names.size(); ++i) {
    guests->Append();
    guests->FieldByName("ID")->SetAsInteger(firstId + static_cast<int>(i));
    guests->FieldByName("NAME")->SetAsString(names[i]);
    if (i < categories.size()) guests->FieldByName("КатгДоступ")->SetAsInteger(categories[i]);
    guests->Post();
  }
}

// The NAME of every record of the dataset in its order; the cursor ends
// after the last.
inline std::vector<std::string> Names(TDataSet* dataSet) {
  std::vector<std::string> out;
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
    out.push_back(dataSet->FieldByName("NAME")->AsString());
  }
  return out;
}

}  // namespace dbuitest
