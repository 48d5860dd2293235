#include "uiframework/datasets/params_storage.h"

#include <memory>

#include "core/sys/paths.h"
#include "platform/os/file.h"
#include "platform/rtl/logging.h"

std::string tAParamsStorage::Get(const std::string& id, const std::string& defaultValue) {
  std::string value = get_Params(id);
  return value.empty() ? defaultValue : value;
}

tSQLiteDBParamsStorage::tSQLiteDBParamsStorage(const std::string& fileName,
                                               const std::string& tableName)
    : fileName_(fileName), tableName_(tableName), quotedTable_(QuoteSQLiteIdentifier(tableName)) {
  // SQLite would create the file 0644 whatever the umask, and its -wal and
  // -shm files take the file's mode: made here first, empty, it gets 0666
  // less the umask, so the other system users of a shared folder (umask 002
  // and a common group) can write all three. An empty file is an empty
  // database.
  std::unique_ptr<os::File> created;
  if (os::CurrentFileSystem()->Open(
          fileName, os::kOpenReadWrite | os::kOpenCreate | os::kOpenExclusive, 0666, &created) == 0)
    created->Close();
  connection_ = ConnectToSQlite(fileName, false);
  if (PathStyle(PathWithDrive(fileName)) != 0) ExecSQLite(*connection_, "PRAGMA journal_mode=WAL");
  ExecSQLite(*connection_, "create table IF NOT EXISTS " + quotedTable_ +
                               " (id varchar(64) primary key, param_value varchar(500))");
}

tSQLiteDBParamsStorage::~tSQLiteDBParamsStorage() = default;

void tSQLiteDBParamsStorage::set_Params(const std::string& id, const std::string& value) {
  // IMMEDIATE takes the write lock at the start, so that two programs
  // writing at once wait for each other instead of failing on the upgrade.
  ExecSQLite(*connection_, "BEGIN IMMEDIATE");
  try {
    {
      TSQLiteQuery insert(*connection_, "INSERT OR IGNORE INTO " + quotedTable_ +
                                            " ([id], [param_value]) VALUES (?, ?)");
      insert.BindText(1, id);
      insert.BindText(2, value);
      insert.Exec();
    }
    {
      TSQLiteQuery update(
          *connection_,
          "UPDATE " + quotedTable_ + " SET [param_value] = ? where changes() = 0 and [id] = ?");
      update.BindText(1, value);
      update.BindText(2, id);
      update.Exec();
    }
    ExecSQLite(*connection_, "COMMIT");
  } catch (...) {
    LogFailureOf("Откат записи параметра", [&] { ExecSQLite(*connection_, "ROLLBACK"); });
    throw;
  }
}

std::string tSQLiteDBParamsStorage::get_Params(const std::string& id) {
  TSQLiteQuery select(*connection_, "SELECT param_value FROM " + quotedTable_ + " WHERE [id] = ?");
  select.BindText(1, id);
  return select.Next() ? select.TextAt(0) : std::string();
}
