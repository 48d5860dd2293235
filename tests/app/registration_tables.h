// The two registration tables of the program's tests, REGISTRY and REG_RF,
// with their keys, yearly number and date; a test adds its own fields.
#pragma once

#include "tests/dblayer/tables/schema_fixture.h"

struct RegistrationTables {
  TSubSchema* Registry = nullptr;
  TSubSchema* RegRF = nullptr;
  tpSchemaField* Registration = nullptr;  // "КодРегистр"
  tpSchemaField* Date = nullptr;          // "ДатаРегист"
};

// Number and date are open to input, the date is a key (read by year).
inline RegistrationTables AddRegistrationTables(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  RegistrationTables t;
  t.Registration = field("КодРегистр", indLongInt, 11);
  t.Date = field("ДатаРегист", indDate, 10);
  tpSchemaField* number = field("N регистр", indLongInt, 11);
  t.Registry = dbtest::AddTable(d, "REGISTRY", "REGISTRY", kSubKindEngine);
  dbtest::Use(t.Registry, t.Registration, kSfMain);
  dbtest::Use(t.Registry, number, kSfData | kSfCanInput);
  dbtest::Use(t.Registry, t.Date, kSfKey | kSfCanInput);
  t.RegRF = dbtest::AddTable(d, "REG_RF", "REG_RF", kSubKindEngine);
  dbtest::Use(t.RegRF, field("КодРегРФ", indLongInt, 11), kSfMain);
  dbtest::Use(t.RegRF, number, kSfData);
  dbtest::Use(t.RegRF, t.Date, kSfKey);
  return t;
}
