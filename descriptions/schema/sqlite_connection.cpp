#include "descriptions/schema/sqlite_connection.h"

#include <sqlite3.h>

#include "core/exceptions/exceptions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"

TSQLiteConnection::TSQLiteConnection(const std::string& fileName, bool readOnly)
    : fileName_(fileName) {
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw EError("Невозможно открыть базу данных SQLite " + fileName + ": " + text);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

TSQLiteConnection::~TSQLiteConnection() {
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
  if (sqlite3_prepare_v2(connection.Handle(), sql.data(), static_cast<int>(sql.size()), &statement_,
                         nullptr) != SQLITE_OK) {
    connection.RaiseError(sql);
  }
}

TSQLiteQuery::~TSQLiteQuery() { sqlite3_finalize(statement_); }

void TSQLiteQuery::BindText(const char* name, std::string_view value) {
  const int index = sqlite3_bind_parameter_index(statement_, name);
  if (index == 0 ||
      sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    connection_.RaiseError(name);
  }
}

bool TSQLiteQuery::Next() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  connection_.RaiseError(sqlite3_sql(statement_));
}

int TSQLiteQuery::Column(std::string_view name) const {
  const int count = sqlite3_column_count(statement_);
  for (int i = 0; i < count; ++i) {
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
  return sqlite3_column_type(statement_, RequiredColumn(name)) == SQLITE_NULL;
}

std::string TSQLiteQuery::Text(std::string_view name) const {
  const int i = RequiredColumn(name);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
  if (text == nullptr) return {};
  return os::Utf8ToCp1251(
      std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement_, i))));
}

int64_t TSQLiteQuery::Int(std::string_view name) const {
  return sqlite3_column_int64(statement_, RequiredColumn(name));
}

Owned<TSQLiteConnection> ConnectToSQlite(const std::string& fileName, bool readOnly) {
  return MakeOwned<TSQLiteConnection>(fileName, readOnly);
}
