// Database descriptions kept in an SQLite database whose tables carry the
// prefix "dbd$" (settings, domains, tables, fields, constraints and
// indexes), read into a new TSchemaDef. Only descriptions of major version
// 2 are understood.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sqlite_connection.h"

// A description of a version this program cannot read.
class ENonValidVersionException : public EError {
  KALO_EXCEPTION(ENonValidVersionException, EError)
 public:
  using EError::EError;
};

inline constexpr int kDbdMajorVersion = 2;

// Reads the description from an open connection; the caller owns the
// result. Raises ENonValidVersionException for another major version,
// EConvertError for a version that is no number, and passes on every SQLite
// failure, duplicate name and missing domain or table (nothing is kept).
TSchemaDef* LoadSchemaDef(TSQLiteConnection& connection);

// Opens the file read-only, reads it and closes it, also on failure.
TSchemaDef* LoadSchemaDefFromFile(const std::string& fileName);
