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
#include "tests/dblayer/registry/reg_schema.h"
#include "tests/dblayer/tables/engine_db.h"

namespace regtest {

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
