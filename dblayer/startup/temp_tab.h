// Temporary tables and fields in the schema of an open database: free names,
// a table description whose files live in the station's temp folder, fields
// added to it, and tables and schema fields taken out again (optionally with
// the table's engine files).
//
// Generated names count capital Latin letters like an odometer: the first is
// all "A"; the next raises the last letter, a "Z" turning into "A" and
// carrying to the letter before; after all "Z" there is none. Field names
// are 8 letters, free when the schema has no such field; table names are
// "$" and 7 letters, free when the schema has no such table and the folder
// holds no engine file of that name (any of the five table extensions).
//
// The station's temp folder is the engine's (ksTempPath): without a started
// engine there is none, and temporary tables are refused rather than put in
// the program's or the current folder.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"

class tASubd;
class TSubSchema;

// The odometer's next name; "" after all "Z".
std::string NextOdometerName(const std::string& name);

// The station's temp folder with its trailing "/"; raises a logged EError
// "Временная папка станции не определена: ..." when the engine gives none.
std::string StationTempFolder();

// The first free table name for `folder` (empty: the station's temp
// folder; made absolute, with a trailing "/"); "" for a nil database or
// when no name is free.
std::string NewSubNameEx(tASubd* db, const std::string& folder);
// The same for the main database.
std::string NewSubName(const std::string& folder);

// A new table description of the database's schema, named by NewSubNameEx
// in the station's temp folder (kind 0, open mode 3) and filed in the
// schema; unnamed and unfiled when no name is free. Nil for a nil database.
// Without a temp folder, the EError of StationTempFolder.
TSubSchema* CreateTempSubSchemaEx(tASubd* db);
TSubSchema* CreateTempSubSchema();

// Adds a schema field under the first free field name, of the class its
// type needs (the character length := size for ASCII, Char, Memo and Str),
// and a table field on it with the flags and alias; answers the field name.
// "" and nothing added for a nil table, a table of no open database or when
// no name is free. A failure after filing the schema field takes it out
// again and passes on.
std::string AddTempField(TSubSchema* table, const std::string& aliasName,
                         const std::string& aliasTitle, DataType type, uint16_t size,
                         uint8_t display, uint32_t flags);

// With `dropFiles`, closes the table's handler in its database and drops the
// engine table in its own folder (a failure passes on, leaving the variable
// as it was). Then takes the table out of its schema, frees it and clears
// the variable. Nothing for nil.
void DropSubSchema(TSubSchema*& table, bool dropFiles);

// Takes the schema field of that name out of the database's schema and
// frees it; nothing when either is missing.
void DropSchemaFieldEx(tASubd* db, const std::string& name);
void DropSchemaField(const std::string& name);
