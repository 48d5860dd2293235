// Connections to SQLite database files and queries over them. The file name
// is handed to SQLite as a name of its own, never as part of a parameter
// text, and every value of a query is bound, never spliced into its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/object.h"

struct sqlite3;
struct sqlite3_stmt;

class TSQLiteConnection : public TObject {
  KALO_CLASS(TSQLiteConnection, TObject)
 public:
  static constexpr int kBusyTimeoutMs = 10000;

  // Opens the file (its name in code page 1251, as every path), read-only or
  // for reading and writing (created when absent); a file that cannot be
  // opened raises EError with SQLite's text.
  TSQLiteConnection(const std::string& fileName, bool readOnly);
  ~TSQLiteConnection() override;
  TSQLiteConnection(const TSQLiteConnection&) = delete;
  TSQLiteConnection& operator=(const TSQLiteConnection&) = delete;

  sqlite3* Handle() const { return db_; }
  const std::string& FileName() const { return fileName_; }
  // Raises EError with SQLite's text of the last failure and `what`.
  [[noreturn]] void RaiseError(std::string_view what) const;

 private:
  sqlite3* db_ = nullptr;
  std::string fileName_;
};

// One prepared statement; rows are walked with Next and columns read by name.
// SQL texts are given in code page 1251, as every text, and reach SQLite in
// UTF-8.
class TSQLiteQuery {
 public:
  TSQLiteQuery(TSQLiteConnection& connection, std::string_view sql);
  ~TSQLiteQuery();
  TSQLiteQuery(const TSQLiteQuery&) = delete;
  TSQLiteQuery& operator=(const TSQLiteQuery&) = delete;

  // Binds the named parameter (":name") to a text (passed as it is).
  void BindText(const char* name, std::string_view value);
  // Binds the parameter at `index` (from 1). Texts are given in code page
  // 1251 and stored as UTF-8;
  // blobs are stored as they are.
  void BindText(int index, std::string_view value);
  void BindInt(int index, int64_t value);
  void BindDouble(int index, double value);
  void BindBlob(int index, std::string_view bytes);
  void BindNull(int index);
  int ParamCount() const;
  // Moves to the next row; false after the last one.
  bool Next();
  // Runs a statement that gives no rows (rows it gives are skipped).
  void Exec();
  // Makes the statement ready to run again from its first row; the bound
  // values stay, so a loop binds only what changes.
  void Reset();

  bool HasColumn(std::string_view name) const { return Column(name) >= 0; }
  // A missing column raises EError; a null value reads as true here.
  bool IsNull(std::string_view name) const;
  // Null reads as an empty text or 0. Texts are kept in UTF-8 and read in
  // code page 1251 (EConvertError for a character 1251 cannot hold).
  std::string Text(std::string_view name) const;
  int64_t Int(std::string_view name) const;
  // Columns by index (from 0) of the current row.
  int ColumnCount() const;
  std::string ColumnName(int index) const;
  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
  int ColumnType(int index) const;
  // Text read in code page 1251 as Text does; a blob's bytes unchanged.
  std::string TextAt(int index) const;
  std::string BlobAt(int index) const;
  int64_t IntAt(int index) const;
  double DoubleAt(int index) const;
  // Non-null and not 0.
  bool Bool(std::string_view name) const { return Int(name) != 0; }

 private:
  int Column(std::string_view name) const;
  int RequiredColumn(std::string_view name) const;

  TSQLiteConnection& connection_;
  sqlite3_stmt* statement_ = nullptr;
};

// Runs SQL text without parameters (several statements allowed); a failure
// raises EError with SQLite's text.
void ExecSQLite(TSQLiteConnection& connection, const std::string& sql);

// `name` quoted for SQL text ("name"); a name that is not of the form
// [A-Za-z_][A-Za-z0-9_]* raises EError, so that no outside text can change
// what a statement does.
std::string QuoteSQLiteIdentifier(std::string_view name);

// A new open connection owned by the caller.
Owned<TSQLiteConnection> ConnectToSQlite(const std::string& fileName, bool readOnly);
