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

  // Opens the file, read-only or for reading and writing (created when
  // absent); a file that cannot be opened raises EError with SQLite's text.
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
class TSQLiteQuery {
 public:
  TSQLiteQuery(TSQLiteConnection& connection, std::string_view sql);
  ~TSQLiteQuery();
  TSQLiteQuery(const TSQLiteQuery&) = delete;
  TSQLiteQuery& operator=(const TSQLiteQuery&) = delete;

  // Binds the named parameter (":name") to a text (passed as it is).
  void BindText(const char* name, std::string_view value);
  // Moves to the next row; false after the last one.
  bool Next();

  bool HasColumn(std::string_view name) const { return Column(name) >= 0; }
  // A missing column raises EError; a null value reads as true here.
  bool IsNull(std::string_view name) const;
  // Null reads as an empty text or 0. Texts are kept in UTF-8 and read in
  // code page 1251 (EConvertError for a character 1251 cannot hold).
  std::string Text(std::string_view name) const;
  int64_t Int(std::string_view name) const;
  // Non-null and not 0.
  bool Bool(std::string_view name) const { return Int(name) != 0; }

 private:
  int Column(std::string_view name) const;
  int RequiredColumn(std::string_view name) const;

  TSQLiteConnection& connection_;
  sqlite3_stmt* statement_ = nullptr;
};

// A new open connection owned by the caller.
Owned<TSQLiteConnection> ConnectToSQlite(const std::string& fileName, bool readOnly);
