// An engine database for the view settings' field lists and field tree,
// opened through the test connection: a table that refers to another twice
// and one that refers back to itself.
//
// TOWNS "Города": TID (long, main), TOWN_NAME (text 20, "Название").
// GUESTS "Гости": GID (long, main, untitled), SURNAME (text 20,
//   "Фамилия"), NOTE (memo, "Примечание"), BIRTH_TID and HOME_TID (uses
//   of TID, keys titled "Место рождения" and "Место жительства": two
//   references to TOWNS).
// STAFF "Сотрудники": SID (long, main), NAME (text 20, "Имя"), CHIEF
//   (use of SID, key titled "Начальник": a reference back to STAFF).
#pragma once

#include <string>

#include "descriptions/schema/schema_intf.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"

namespace viewfieldstest {

inline TSchemaDef* ViewFieldsSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = [d](const char* name, const char* title, DataType type, uint16_t size) {
    return dbtest::AddSchemaField(d, new tpSchemaField(d), name, title, type, size);
  };
  tpSchemaField* tid = field("TID", "", indLongInt, 11);
  tpSchemaField* townName = field("TOWN_NAME", "Название", indASCII, 20);
  tpSchemaField* gid = field("GID", "", indLongInt, 11);
  tpSchemaField* surname = field("SURNAME", "Фамилия", indASCII, 20);
  tpSchemaField* note = field("NOTE", "Примечание", indMemo, 10);
  tpSchemaField* sid = field("SID", "", indLongInt, 11);
  tpSchemaField* name = field("NAME", "Имя", indASCII, 20);
  const uint32_t main = kSfMain | kSfUnique | kSfShowInGrid;
  const uint32_t data = kSfData | kSfShowInGrid;
  const uint32_t key = kSfKey | kSfShowInGrid;
  TSubSchema* towns = dbtest::AddTable(d, "TOWNS", "Города", kSubKindEngine);
  dbtest::Use(towns, tid, main);
  dbtest::Use(towns, townName, data);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, gid, main);
  dbtest::Use(guests, surname, data);
  dbtest::Use(guests, note, data);
  dbtest::Use(guests, tid, key, "BIRTH_TID", "Место рождения");
  dbtest::Use(guests, tid, key, "HOME_TID", "Место жительства");
  TSubSchema* staff = dbtest::AddTable(d, "STAFF", "Сотрудники", kSubKindEngine);
  dbtest::Use(staff, sid, main);
  dbtest::Use(staff, name, data);
  dbtest::Use(staff, sid, key, "CHIEF", "Начальник");
  return d;
}

// The database, an open connection on it, and its tables' specs.
struct ViewFieldsDb : viewertest::SchemaDb<&ViewFieldsSchema> {
  ComPtr<ITableSpec> Table(const std::string& name) {
    ComPtr<ITableSpec> table;
    connection.GetDBSchemaSpec()->TryGetTableSpecByName(name, table);
    return table;
  }
};

}  // namespace viewfieldstest
