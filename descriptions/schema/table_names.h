// What a description may name as a table's files. Table names and table
// folders read from a description file become file paths, so a description
// from outside must not lead the engine to files elsewhere:
// - a table name is a plain name: 1 to 8 characters, no "/" or "\", not "."
//   or "..", no control characters (the system's own names such as
//   "$AAAAAAA" and "$$$code" are plain names);
// - a table's own folder resolves inside the database folder: relative
//   without climbing out with "..", or absolute below the database folder
//   ("/" and "\" both count as separators); no control characters.
// A setting lets an installation that keeps tables elsewhere allow any
// folder (control characters stay refused).
#pragma once

#include <string>

bool IsPlainTableName(const std::string& name);
// Raises EDBException (kDbeBadTableName) naming the table.
void CheckTableName(const std::string& name);

// True when `folder` (a table's own folder) is acceptable for a database in
// `dbFolder` under the current setting.
bool IsTableFolderAllowed(const std::string& dbFolder, const std::string& folder);
// Raises EDBException (kDbeTableFolderOutside) naming the table.
void CheckTableFolder(const std::string& dbFolder, const std::string& folder,
                      const std::string& tableName);

// The setting (default false): any folder is allowed.
bool AllowOuterTableFolders();
void SetAllowOuterTableFolders(bool allow);
