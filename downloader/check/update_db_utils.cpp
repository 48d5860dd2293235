#include "downloader/check/update_db_utils.h"

#include "app/update/global_install_parameters.h"
#include "app/update/unc_path.h"
#include "app/update/update_analysis.h"
#include "app/update/update_handover.h"
#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/auth/password.h"
#include "dbui/datasets/mdb_connection.h"
#include "engine/ks.h"

namespace {

// The downloader is no station of the database's STATIONS list.
void AllowUnknownStation(void*, TComEvent& Event) {
  *static_cast<bool*>(Event.Data) = true;
  Event.Handled = true;
}

// Whether the engine that runs now was started by OpenUpdateDatabase.
bool gEngineStartedHere = false;

std::string SchemaFile(const std::string& DbDir) { return AddBackSlash(DbDir) + kUpdateSchemaFile; }

// The connection of one use, closed on every path.
struct UpdateDatabase {
  explicit UpdateDatabase(const std::string& DbDir) : connection(OpenUpdateDatabase(DbDir)) {}
  ~UpdateDatabase() { CloseUpdateDatabase(connection); }
  TMeridDB_Connection* connection;
};

}  // namespace

TMeridDB_Connection* OpenUpdateDatabase(const std::string& DbDir) {
  const std::string schema = SchemaFile(DbDir);
  if (!IsKsInstalled()) {
    InstallAppEventHandler(kEvAllowUnknownStation, ProcToEventHandler(&AllowUnknownStation));
    ksInstallEx(schema, true, true);
    gEngineStartedHere = true;
  }
  Owned<TMeridDB_Connection> connection = MakeOwned<TMeridDB_Connection>();
  connection->SetDBDName(schema);
  try {
    connection->Open();
  } catch (...) {
    connection.reset();
    CloseUpdateDatabase(nullptr);
    throw;
  }
  return connection.release();
}

void CloseUpdateDatabase(TMeridDB_Connection* Connection) {
  if (Connection != nullptr) FreeObject(Connection);
  if (!gEngineStartedHere) return;
  gEngineStartedHere = false;
  if (IsKsInstalled()) ksUnInstall();
  RemoveAppEventHandler(kEvAllowUnknownStation, ProcToEventHandler(&AllowUnknownStation));
}

std::string ReadDatabaseUpdateDate(const std::string& DbDir) {
  UpdateDatabase db(DbDir);
  return ReadSettingText(db.connection, kDatabaseUpdateDateSetting);
}

void InstallDownloadedUpdatesFromDownloader(const std::string& DbDir,
                                            const std::string& DownloadDir,
                                            const std::string& DownloaderDir) {
  UpdateDatabase db(DbDir);
  const std::string programFolder =
      ExpandUNCFileName(AddBackSlash(AddBackSlash(DbDir) + kDatabaseProgramFolder));
  InstallDownloadedUpdates(db.connection, programFolder, DownloadDir,
                           programFolder + kDatabaseProgramFile, kProgramSupportLibrary,
                           kProgramPackageMask, "", DownloaderDir);
}

void RunSetupFromDownloader(const std::string& DbDir, const std::string& DownloadDir,
                            const std::string& TempDir, const std::string& DownloaderDir) {
  UpdateDatabase db(DbDir);
  RunSetupUpdate(db.connection, DownloadDir + kSetupProgram, AddBackSlash(DbDir), TempDir,
                 DownloaderDir);
}
