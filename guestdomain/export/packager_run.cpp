#include "guestdomain/export/packager_run.h"

#include "core/sys/paths.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_connection.h"
#include "guestdomain/export/directories_checker.h"
#include "guestdomain/export/lock_utils_common.h"
#include "guestdomain/export/lock_utils_export.h"
#include "platform/classes/lists.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/sconnection.h"

namespace {

std::string RunBody(const TPackagerClass& PackagerClass, const std::string& DatabaseFile,
                    const std::string& SourceDir, tProgress* Progress) {
  auto connection = MakeOwned<TMeridDB_Connection>();
  connection->SetDBDName(DatabaseFile);
  connection->SetMainDatabase(true);
  connection->ConnectParams()->SetValue(
      kDBFeaturesParam, std::string(kFeatureKeyWithId) + "|" + std::string(kAppTriggersFeature));
  PackagerDebugLog("Настройка соединения");
  connection->Open();
  PackagerDebugLog("Подключение выполнено");
  const TDateTime start = Now();
  TTempDirectoriesChecker checker("", start);
  checker.CheckDirectories();
  ClearPath(GetPythonTempDirectory());
  std::string text;
  {
    Owned<TExportTerritoryPackager> packager =
        PackagerClass(connection.get(), Progress, SourceDir, start);
    PackagerDebugLog("Подготовка к запуску упаковки");
    try {
      packager->Execute();
    } catch (...) {
      packager->RemoveOldData();
      packager->GetResultsForSigner(false);
      throw;
    }
    packager->RemoveOldData();
    text = packager->GetResultsForSigner(true);
  }
  checker.CheckDirectories();
  ClearPath(GetPythonTempDirectory());
  return text;
}

}  // namespace

std::string RunExportPackaging(const TPackagerClass& PackagerClass, const std::string& DatabaseFile,
                               const std::string& SourceDir, tProgress* Progress) {
  CheckPythonSupported();
  if (!IsExportLockEnabled()) return RunBody(PackagerClass, DatabaseFile, SourceDir, Progress);
  os::FileHandle lock = os::kInvalidHandle;
  std::string error;
  if (!GetPackagerLock(lock, error)) {
    return Format("%s\r\n%s\r\n%s\r\n%s", "--------------------",
                  "Ошибка формирования посылок в МВД.\r\n\r\nПовторите выгрузку и подписание "
                  "ЭЦП. Если ошибка повторится, то обратитесь к разработчику программы.\r\n\r\n"
                  "Количество посылок - 0.",
                  error.c_str(), "--------------------");
  }
  std::string text;
  try {
    text = RunBody(PackagerClass, DatabaseFile, SourceDir, Progress);
  } catch (...) {
    UnLockExport(lock, false);
    throw;
  }
  UnLockExport(lock, true);
  return text;
}
