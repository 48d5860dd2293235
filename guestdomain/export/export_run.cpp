#include "guestdomain/export/export_run.h"

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/periodic/time_zone_check.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/common/log_writer.h"
#include "guestdomain/export/directories_checker.h"
#include "guestdomain/export/lock_utils_common.h"
#include "guestdomain/export/lock_utils_export.h"
#include "lib/progress/progress.h"
#include "platform/os/file.h"
#include "platform/os/ticks.h"
#include "platform/rtl/logging.h"

TOpenLogOnPosition global_OpenExportLogOnPosition;

namespace {

void OpenLog(const std::string& LogFile, int64_t Position) {
  if (global_OpenExportLogOnPosition && SFileExistsE(LogFile)) {
    global_OpenExportLogOnPosition(LogFile, Position);
  }
}

// The start of a run, never in the second of this process's previous run:
// the run's folders and its notification names carry the start to the
// second, and a second run within it would reuse the names of the first.
TDateTime DistinctRunStart() {
  static std::string previous;
  TDateTime start = Now();
  while (FormatExportDateTimeString(start) == previous) {
    os::SleepMs(20);
    start = Now();
  }
  previous = FormatExportDateTimeString(start);
  return start;
}

void RunBody(TMeridDB_Connection* Connection, const TExporterClass& ExporterClass,
             const TExportToTerritoryParams* Params, tProgress* Progress) {
  const TDateTime start = DistinctRunStart();
  const std::string logFile = ExportLogFileName();
  const int64_t position = CalcEndFile(logFile);
  TTempDirectoriesChecker checker(logFile, start);
  checker.CheckDirectories();
  ClearPath(GetPythonTempDirectory());
  try {
    {
      Owned<TExporterBase> exporter = ExporterClass(Connection, start, Progress);
      if (Params != nullptr) exporter->SetExportParameters(*Params);
      exporter->Execute();
    }
    checker.CheckDirectories();
    ClearPath(GetPythonTempDirectory());
    // The checker moved what the run left; its emptied folder goes too.
    os::CurrentFileSystem()->RemoveDir(DeleteBackSlash(ExportRunDirectory(start)));
  } catch (...) {
    OpenLog(logFile, position);
    throw;
  }
  OpenLog(logFile, position);
}

}  // namespace

void DoExportToTerritory(TMeridDB_Connection* Connection, const std::string& Caption,
                         const TExporterClass& ExporterClass,
                         const TExportToTerritoryParams* Params) {
  CheckUserLockHeader(Connection);
  CheckPythonSupported();
  Owned<tProgress> progress = CreateProgressWindowDef(Caption, "Экспорт...", false, 2000);
  if (progress != nullptr) {
    progress->SetSwitch(2, false);
    progress->Show();
  }
  if (!IsExportLockEnabled()) {
    RunBody(Connection, ExporterClass, Params, progress.get());
    return;
  }
  os::FileHandle lock = os::kInvalidHandle;
  if (!GetExporterLock(lock)) return;
  try {
    RunBody(Connection, ExporterClass, Params, progress.get());
  } catch (...) {
    UnLockExport(lock, false);
    throw;
  }
  UnLockExport(lock, true);
}
