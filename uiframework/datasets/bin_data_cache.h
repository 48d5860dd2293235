// A cache of binary data in a table of an SQLite file. Each entry is found by
// an identifier and stamped with the date-time of the data it holds; it is
// served only while that stamp equals the one the caller expects, so a caller
// that knows the date-time of the current data gets the cached copy only
// while it is current. The table, created when missing:
//
//   ID    by the identifier's data type, primary key
//   DATA  BLOB      the cached bytes
//   DT    DATETIME  the stamp, stored as the TDateTime number (days since
//                   1899-12-30) and compared to the millisecond
#pragma once

#include <memory>
#include <string>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/sqlite_connection.h"
#include "platform/classes/memory_stream.h"

class TBinDataCache : public TSBaseClass {
  KALO_CLASS(TBinDataCache, TSBaseClass)
 public:
  // `connection` is not owned and must outlive the cache. A table name
  // outside [A-Za-z_][A-Za-z0-9_]* raises EError; an identifier type without
  // an SQL type (see SQLTypeOfIdentifier) is a contract failure. Creates the
  // table when it does not exist; an existing one keeps its rows.
  TBinDataCache(TSQLiteConnection* connection, const std::string& tableName, DataType idType);

  void CreateCacheTable();
  // The query over the identifier's row, ready for Next (the caller owns it).
  std::unique_ptr<TSQLiteQuery> GetCacheRecord(const Variant& id);
  // True and a new stream (owned by the caller, at position 0) with the
  // cached bytes when the row exists and its stamp equals `expected`;
  // otherwise false and `data` untouched.
  bool TryGetData(const Variant& id, TDateTime expected, Owned<TMemoryStream>& data);
  // Stores the whole of `data` (from its start) under `id` with the stamp,
  // inserting or replacing the row, and answers the stored bytes read back
  // as a new stream at position 0 (owned by the caller).
  Owned<TMemoryStream> UpdateData(const Variant& id, TStream* data, TDateTime stamp);

 private:
  void BindId(TSQLiteQuery& query, int index, const Variant& id) const;

  TSQLiteConnection* connection_;
  std::string tableName_;
  std::string quotedTable_;
  DataType idType_;
};

// "VARCHAR2", "INTEGER", "TEXT" or "FLOAT" by the type (bit 7 ignored); any
// other type is a contract failure.
std::string SQLTypeOfIdentifier(uint8_t idType);
