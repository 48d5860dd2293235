// Named text values kept in a two-column table of an SQLite file. The main
// program, the update downloader and the outside programs share their
// settings through the table "SETTINGS" of "globals.db" in one folder, so the
// table's layout and the upsert below are what every one of them relies on:
//
//   id           varchar(64) primary key   the parameter's name
//   param_value  varchar(500)              its value, UTF-8 text
//
// Ids and values are code page 1251 in memory and UTF-8 in the file.
//
// The file switches to write-ahead logging only in a local folder: SQLite's
// WAL index is shared memory that a network file system cannot share between
// machines, so a file in a network folder keeps the rollback journal.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"
#include "descriptions/schema/sqlite_connection.h"

inline constexpr const char* kGlobalsDbFileName = "globals.db";
inline constexpr const char* kGlobalsSettingsTable = "SETTINGS";

// An empty value means "not set".
class tAParamsStorage : public TSBaseClass {
  KALO_CLASS(tAParamsStorage, TSBaseClass)
 public:
  virtual void set_Params(const std::string& id, const std::string& value) = 0;
  virtual std::string get_Params(const std::string& id) = 0;
  // get_Params, or `defaultValue` when that is empty.
  std::string Get(const std::string& id, const std::string& defaultValue);
};

class tSQLiteDBParamsStorage : public tAParamsStorage {
  KALO_CLASS(tSQLiteDBParamsStorage, tAParamsStorage)
 public:
  // Opens (creates) the file and creates the table when missing. A table name
  // outside [A-Za-z_][A-Za-z0-9_]* and every SQLite failure raise EError;
  // nothing stays open then.
  tSQLiteDBParamsStorage(const std::string& fileName, const std::string& tableName);
  ~tSQLiteDBParamsStorage() override;

  // Inserts a new id or updates an existing one in one transaction; on
  // failure it is rolled back and the EError passes on.
  void set_Params(const std::string& id, const std::string& value) override;
  // The stored value; empty when the id has no row.
  std::string get_Params(const std::string& id) override;

  const std::string& FileName() const { return fileName_; }
  const std::string& TableName() const { return tableName_; }

 private:
  std::string fileName_;
  std::string tableName_;
  std::string quotedTable_;
  Owned<TSQLiteConnection> connection_;
};
