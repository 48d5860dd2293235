// A table fit for a registry kept in the database (dblayer/registry/db_reg.h):
// the element's "Id" (its auto key), "ParentId", "Name", "TypeCode", and the
// binary-data descriptor fields. Fields the schema already describes (the
// demo's own binary-data fields) are used as they are.
#pragma once

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/schema_fixture.h"

inline void DescribeRegistryTable(TSchemaDef* d, const char* Name, const char* Title) {
  auto add = dbtest::FieldAdder(d);
  auto field = [&](const std::string& name, DataType type, uint16_t size) {
    tpSchemaField* known = d->FindFieldAddr(name);
    return known != nullptr ? known : add(name, type, size);
  };
  tpSchemaField* id = field("Id", indLongInt, 11);
  tpSchemaField* parent = field("ParentId", indLongInt, 11);
  tpSchemaField* name = field("Name", indASCII, 40);
  tpSchemaField* code = field("TypeCode", indByte, 3);
  tpSchemaField* volume = field("N файла", indByte, 3);
  TSubSchema* t = dbtest::AddTable(d, Name, Title, kSubKindEngine);
  dbtest::Use(t, id, kSfMain | kSfUnique | kSfAutoAssign);
  dbtest::Use(t, parent, kSfKey);
  dbtest::Use(t, name, kSfKey);
  dbtest::Use(t, code, kSfData);
  dbtest::Use(t, volume, kSfData);
  for (const char* f : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"})
    dbtest::Use(t, field(f, indLongInt, 11), kSfData);
  t->PutModeOpen(7);
}
