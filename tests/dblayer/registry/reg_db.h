// A database with registry tables for the registry tests: REGS (the
// registry: Id, ParentId, Name, TypeCode and the binary-data descriptor
// fields) and PLAIN (no binary data). The binary-data change handler is
// installed for the fixture's life, as the data layer installs it.
#pragma once

#include <filesystem>
#include <string>

#include "dblayer/bindata/bindata_changer.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "tests/dblayer/tables/engine_db.h"

namespace regtest {

inline TSchemaDef* MakeRegSchema(const std::string& folder) {
  using namespace dbtest;
  TSchemaDef* d = NewHotelSchema(folder);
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

struct RegDb {
  RegDb(const std::string& root, const std::string& station, bool create)
      : e(root, station, create, MakeRegSchema) {
    SetupBinDataChangeHandler(true);
    BinData_PrepareSUBD(e.db);
    tBinDataDef* def = GetBinDataDefByName(e.db, "REGS");
    if (def != nullptr && !std::filesystem::exists(def->FileName(true))) CreateBinDataLockFile(def->FileName(true));
  }
  ~RegDb() { SetupBinDataChangeHandler(false); }
  dbtest::EngineDb e;
};

}  // namespace regtest
