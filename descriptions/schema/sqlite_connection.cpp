/*
 * Wraps SQLite's C interface: a connection opens and closes one database file, and a query
 * prepares one statement on it, binds values, steps through the rows and reads their columns. SQL
 * and file names are converted from code page 1251 to UTF-8 on the way in. A failed prepare, bind
 * or step ends in RaiseError, which takes the message from the connection. A query keeps a
 * reference to its connection, so it has to be destroyed first. To run a query again with new
 * values, call Reset before binding.
 */
#include "descriptions/schema/sqlite_connection.h"

#include <sqlite3.h>

#include "core/exceptions/exceptions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"

TSQLiteConnection::TSQLiteConnection(const std::string& fileName, bool readOnly)
    : fileName_(fileName) {
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(os::Cp1251ToUtf8(fileName).c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and the message must be copied
    // from it before it is closed. The destructor does not run after a throwing constructor, so
    // the close belongs here.
    const std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw EError("Невозможно открыть базу данных SQLite " + fileName + ": " + text);
  }
  // Lets SQLite wait up to 10000 ms for a lock before a call fails as busy.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

TSQLiteConnection::~TSQLiteConnection() {
  // sqlite3_close refuses while a statement is not finalized and leaves the handle open, so its
  // message can still be read. The failure is logged because an exception must not leave a
  // destructor.
  if (sqlite3_close(db_) != SQLITE_OK) {
    LogMessage("Закрытие базы данных SQLite " + fileName_ + ": " + sqlite3_errmsg(db_));
  }
}

void TSQLiteConnection::RaiseError(std::string_view what) const {
  throw EError("Ошибка SQLite (" + fileName_ + ", " + std::string(what) +
               "): " + sqlite3_errmsg(db_));
}

TSQLiteQuery::TSQLiteQuery(TSQLiteConnection& connection, std::string_view sql)
    : connection_(connection) {
  const std::string utf8 = os::Cp1251ToUtf8(sql);
  // The tail pointer is null, so text after the first statement is not run; ExecSQLite takes
  // several. A failed prepare leaves statement_ null, with nothing to finalize.
  if (sqlite3_prepare_v2(connection.Handle(), utf8.data(), static_cast<int>(utf8.size()),
                         &statement_, nullptr) != SQLITE_OK) {
    connection.RaiseError(sql);
  }
}

TSQLiteQuery::~TSQLiteQuery() { sqlite3_finalize(statement_); }

void TSQLiteQuery::BindText(const char* name, std::string_view value) {
  const int index = sqlite3_bind_parameter_index(statement_, name);
  // Index 0 means that the statement has no parameter of that name. Unlike the overload by index,
  // this one does not convert the value.
  if (index == 0 ||
      sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    connection_.RaiseError(name);
  }
}

void TSQLiteQuery::BindText(int index, std::string_view value) {
  const std::string utf8 = os::Cp1251ToUtf8(value);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because utf8 dies on return.
  if (sqlite3_bind_text(statement_, index, utf8.data(), static_cast<int>(utf8.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    connection_.RaiseError(std::to_string(index));
  }
}

void TSQLiteQuery::BindInt(int index, int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) {
    connection_.RaiseError(std::to_string(index));
  }
}

void TSQLiteQuery::BindDouble(int index, double value) {
  if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) {
    connection_.RaiseError(std::to_string(index));
  }
}

void TSQLiteQuery::BindBlob(int index, std::string_view bytes) {
  // A zero-length blob is still a blob, not Null: SQLite takes any non-null
  // pointer for it.
  static const char kNone = 0;
  if (sqlite3_bind_blob64(statement_, index, bytes.empty() ? &kNone : bytes.data(), bytes.size(),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
    connection_.RaiseError(std::to_string(index));
  }
}

void TSQLiteQuery::BindNull(int index) {
  if (sqlite3_bind_null(statement_, index) != SQLITE_OK) {
    connection_.RaiseError(std::to_string(index));
  }
}

int TSQLiteQuery::ParamCount() const { return sqlite3_bind_parameter_count(statement_); }

void TSQLiteQuery::Exec() {
  while (Next()) {
  }
}

// The result is ignored: it repeats the error of the last step, which Next has already raised.
void TSQLiteQuery::Reset() { sqlite3_reset(statement_); }

bool TSQLiteQuery::Next() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  connection_.RaiseError(sqlite3_sql(statement_));
}

int TSQLiteQuery::Column(std::string_view name) const {
  const int count = sqlite3_column_count(statement_);
  for (int i = 0; i < count; ++i) {
    // Exact, case-sensitive match; of two columns with the same name the first wins.
    if (name == sqlite3_column_name(statement_, i)) return i;
  }
  return -1;
}

int TSQLiteQuery::RequiredColumn(std::string_view name) const {
  const int i = Column(name);
  if (i < 0) {
    throw EError("Ошибка SQLite (" + connection_.FileName() + "): нет столбца " +
                 std::string(name));
  }
  return i;
}

bool TSQLiteQuery::IsNull(std::string_view name) const {
  // Ask this before reading the value as another type: after a conversion SQLite leaves the column
  // type undefined.
  return sqlite3_column_type(statement_, RequiredColumn(name)) == SQLITE_NULL;
}

std::string TSQLiteQuery::Text(std::string_view name) const {
  const int i = RequiredColumn(name);
  // The text is fetched before its byte count, since fetching may convert the value to UTF-8 and
  // change its length.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
  if (text == nullptr) return {};
  return os::Utf8ToCp1251(
      std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement_, i))));
}

int64_t TSQLiteQuery::Int(std::string_view name) const {
  return sqlite3_column_int64(statement_, RequiredColumn(name));
}

int TSQLiteQuery::ColumnCount() const { return sqlite3_column_count(statement_); }

std::string TSQLiteQuery::ColumnName(int index) const {
  const char* name = sqlite3_column_name(statement_, index);
  return name != nullptr ? os::Utf8ToCp1251(name) : std::string();
}

int TSQLiteQuery::ColumnType(int index) const { return sqlite3_column_type(statement_, index); }

std::string TSQLiteQuery::TextAt(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
  if (text == nullptr) return {};
  return os::Utf8ToCp1251(
      std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement_, index))));
}

std::string TSQLiteQuery::BlobAt(int index) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
  // SQLite gives a null pointer for a zero-length blob as well as for Null; ColumnType tells them
  // apart.
  if (bytes == nullptr) return {};
  return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, index)));
}

int64_t TSQLiteQuery::IntAt(int index) const { return sqlite3_column_int64(statement_, index); }

double TSQLiteQuery::DoubleAt(int index) const { return sqlite3_column_double(statement_, index); }

void ExecSQLite(TSQLiteConnection& connection, const std::string& sql) {
  // Execution stops at the first failing statement; those before it keep their effect unless the
  // text opened a transaction.
  if (sqlite3_exec(connection.Handle(), os::Cp1251ToUtf8(sql).c_str(), nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    connection.RaiseError(sql);
  }
}

std::string QuoteSQLiteIdentifier(std::string_view name) {
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  // An empty name fails here, as does 1T on its first character, and the loop is then skipped; T_1
  // passes.
  bool valid = !name.empty() && letter(name[0]);
  for (size_t i = 1; valid && i < name.size(); ++i) {
    valid = letter(name[i]) || (name[i] >= '0' && name[i] <= '9');
  }
  if (!valid)
    throw EError("Недопустимое имя таблицы или столбца SQL: \"" + std::string(name) + "\"");
  return "\"" + std::string(name) + "\"";
}

Owned<TSQLiteConnection> ConnectToSQlite(const std::string& fileName, bool readOnly) {
  return MakeOwned<TSQLiteConnection>(fileName, readOnly);
}
