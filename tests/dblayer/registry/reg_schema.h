// The schema of the registry tests and benchmarks: REGS (the registry: Id,
// ParentId and Name keyed, TypeCode and the binary-data descriptor fields)
// and PLAIN (no binary data).
#pragma once

#include <string>
#include <vector>

#include "tests/dblayer/tables/schema_fixture.h"

namespace regtest {

inline TSchemaDef* MakeRegSchema(const std::string& folder) {
  using namespace dbtest;
  auto* d = new TSchemaDef;
  d->PutDataBaseName("HOTEL");
  d->PutDataBasePath(folder);
  tpSchemaField* id = AddSchemaField(d, new tpSchemaField(d), "Id", "", indLongInt, 11);
  tpSchemaField* parent = AddSchemaField(d, new tpSchemaField(d), "ParentId", "", indLongInt, 11);
  tpSchemaField* name = AddSchemaField(d, new tpSchemaField(d), "Name", "", indASCII, 40);
  tpSchemaField* code = AddSchemaField(d, new tpSchemaField(d), "TypeCode", "", indByte, 3);
  tpSchemaField* volume = AddSchemaField(d, new tpSchemaField(d), "N файла", "", indByte, 3);
  std::vector<tpSchemaField*> descriptors;
  for (const char* f : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"})
    descriptors.push_back(AddSchemaField(d, new tpSchemaField(d), f, "", indLongInt, 11));
  for (const char* table : {"REGS", "PLAIN"}) {
    TSubSchema* t = AddTable(d, table, "", kSubKindEngine);
    Use(t, id, kSfMain | kSfUnique | kSfAutoAssign);
    Use(t, parent, kSfKey);
    Use(t, name, kSfKey);
    Use(t, code, kSfData);
    if (std::string(table) == "REGS") {
      Use(t, volume, kSfData);
      for (tpSchemaField* f : descriptors) Use(t, f, kSfData);
    }
    t->PutModeOpen(7);
  }
  return d;
}

}  // namespace regtest
