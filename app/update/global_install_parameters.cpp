#include "app/update/global_install_parameters.h"

#include "app/update/unc_path.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

std::string GlobalsFile(const std::string& DbDir) {
  return AddBackSlash(DbDir) + kGlobalsDbFileName;
}

// The store's own text tells an SQL statement and SQLite's English reason;
// the line in front tells the user which shared file is at fault. The error
// still passes on as the store's EError.
template <class Work>
auto WithGlobalsFile(const std::string& DbDir, Work&& work) {
  try {
    return work();
  } catch (const EError& e) {
    throw EGlobalsFileError(
        Format(_SGlobalsDbDamaged, GlobalsFile(DbDir).c_str(), e.Message().c_str()));
  }
}

}  // namespace

std::string DatabaseFolder(TMeridDB_Connection* Connection) {
  return AddBackSlash(ExpandUNCFileName(ExtractFilePath(Connection->DBDName())));
}

Owned<tAParamsStorage> OpenGlobalParams(const std::string& DbDir) {
  return WithGlobalsFile(DbDir, [&]() -> Owned<tAParamsStorage> {
    return MakeOwned<tSQLiteDBParamsStorage>(GlobalsFile(DbDir), kGlobalsSettingsTable);
  });
}

void WriteGlobalParam(const std::string& DbDir, const std::string& Key, const std::string& Value) {
  Owned<tAParamsStorage> store = OpenGlobalParams(DbDir);
  WithGlobalsFile(DbDir, [&] { store->set_Params(Key, Value); });
}

std::string ReadGlobalParam(const std::string& DbDir, const std::string& Key) {
  Owned<tAParamsStorage> store = OpenGlobalParams(DbDir);
  return WithGlobalsFile(DbDir, [&] { return store->get_Params(Key); });
}

std::string ReadSettingText(TCustomConnection* Connection, const std::string& Key) {
  return ReadStringSettingFromDB(Connection, Key);
}

void LogUpdateLine(const std::string& Text) { LogMessage(UpdateTimeText(Now()) + ": " + Text); }

// The database's settings and globals.db keep times in one form.
std::string UpdateTimeText(TDateTime Value) { return SettingDateTimeText(Value); }

bool TryUpdateTimeText(const std::string& Text, TDateTime& Value) {
  return TryStrToDateTime(Text, Value);
}
