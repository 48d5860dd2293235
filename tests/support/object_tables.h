// Three engine tables of one DB object, for the DB object tests and
// benchmark: a person, a document of the person, an address of the
// document. Every table may be added to, edited and deleted from, and is
// opened shared for reading and writing.
//
// PERSON: ID (long, main, unique, automatic), NAME (text 20, not null),
//   BORN (date).
// DOC: DID (long, main, unique, automatic), PID (key: PERSON.ID, not null),
//   NUM (text 10).
// ADDR: AID (long, main, unique, automatic), DID (key: DOC.DID), CITY
//   (text 20).
#pragma once

#include <string>

#include "tests/dblayer/tables/engine_db.h"

namespace dbtest {

// Adds the three tables (and their fields) to `d`.
inline void DescribeObjectTables(TSchemaDef* d) {
  constexpr uint8_t kAllRights = kSubCanAdd | kSubCanEdit | kSubCanDelete;
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  tpSchemaField* born = field("BORN", indDate, 10);
  tpSchemaField* did = field("DID", indLongInt, 11);
  tpSchemaField* num = field("NUM", indASCII, 10);
  tpSchemaField* aid = field("AID", indLongInt, 11);
  tpSchemaField* city = field("CITY", indASCII, 20);
  TSubSchema* person = AddTable(d, "PERSON", "", kSubKindEngine, kAllRights);
  Use(person, id, kSfMain | kSfUnique | kSfAutoAssign);
  Use(person, name, kSfData | kSfNotNull);
  Use(person, born, kSfData);
  TSubSchema* doc = AddTable(d, "DOC", "", kSubKindEngine, kAllRights);
  Use(doc, did, kSfMain | kSfUnique | kSfAutoAssign);
  Use(doc, id, kSfKey | kSfNotNull, "PID");
  Use(doc, num, kSfData);
  TSubSchema* addr = AddTable(d, "ADDR", "", kSubKindEngine, kAllRights);
  Use(addr, aid, kSfMain | kSfUnique | kSfAutoAssign);
  Use(addr, did, kSfKey);
  Use(addr, city, kSfData);
  for (TSubSchema* t : {person, doc, addr}) t->PutModeOpen(7);
}

// The schema of database HOTEL in `folder` holding only the three tables.
inline TSchemaDef* ObjectSchema(const std::string& folder) {
  TSchemaDef* d = NewHotelSchema(folder);
  DescribeObjectTables(d);
  return d;
}

}  // namespace dbtest
