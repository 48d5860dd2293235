// The program kalo-packager: packs the signed notifications of the export
// for the state system (guestdomain/forms/packager_main_form.h). The signer
// starts it in the hotel's data folder, whose export folders it works in;
// the station's network configuration and local folders are the user's, as
// the main program keeps them. The export package and the export types are
// the main program's.
#include <string>

#include "app/common/registration_export_types.h"
#include "core/bus/bus.h"
#include "core/core_unit.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dblayer/startup/data_layer.h"
#include "dblayer/startup/net_cnf.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/auth/password.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/forms/tarqks_cnstr.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/export/export_territory.h"
#include "guestdomain/forms/guestcore_startup.h"
#include "guestdomain/forms/packager_main_form.h"
#include "lib/lib_unit.h"
#include "platform/os/data_folder.h"
#include "platform/os/errors.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/library_start.h"

namespace {

std::string gDataRoot;

void AnswerNetCnf(void*, TComEvent& event) {
  static_cast<tEvent_GetNetCnfFilename*>(event.Data)->FileName = gDataRoot + "/kalo.cnf";
  event.Handled = true;
}

void AnswerLocalDir(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
  data->Result = gDataRoot + "/local/" + data->DirName;
  event.Handled = true;
}

void InstallLibraries(bool Install) {
  if (Install) {
    StartComponentLoader();
    StartTarqCommon();
    GuestcoreStartup(true);
  }
  SetupMDBVCLHandlers(Install);
  // Of the base wiring what opening the database and writing its records
  // need; no authorization and no windows.
  SetupPassword(Install);
  SetupKeyWithIdHandlers(Install);
  TarqKsMiniCnstr(Install);
  SetupAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerNetCnf), Install);
  SetupAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&AnswerLocalDir), Install);
  if (!Install) {
    GuestcoreStartup(false);
    StopTarqCommon();
    StopComponentLoader();
  }
}

Owned<TExportTerritoryPackager> MakePackager(TMeridDB_Connection* Connection, tProgress* Progress,
                                             const std::string& SourceDir, TDateTime Start) {
  return MakeOwned<TExportTerritoryPackager>(Connection, Progress, SourceDir, Start);
}

}  // namespace

int main() {
  StartCore();
  // The program log in the data folder: the packager writes its steps there.
  StartLib();
  StartWidgets();
  InstallLibraries(true);
  int code = 0;
  try {
    if (int err = os::UserDataFolder(&gDataRoot); err != 0)
      throw EError(
          Format("Не удалось создать каталог данных пользователя: %s", os::ErrorText(err).c_str()));
    if (!SFileExistsE(gDataRoot + "/kalo.cnf")) {
      SetDefaultDbParameters();
      WriteDbParameters(gDataRoot + "/kalo.cnf", kDefaultStationName);
    }
    RegisterRegistrationExportTypes();
    global_PythonExportTerritoryPackageName = "ExportTerritory";
    global_PythonMinExportTerritoryPackageVersion = "1.59.4";
    global_PythonFilesNeededForExportToTerritory = {"ExportTerritory.zip"};
    global_PythonExportTerritoryDir = AddBackSlash(StartDirectory) + "EXPORT/";
    StartDataLayer();
    ExecutePackagerApplication(&MakePackager);
    StopDataLayer();
  } catch (Exception& e) {
    LogException(e);
    code = 1;
  }
  InstallLibraries(false);
  StopWidgets();
  StopLib();
  StopCore();
  return code;
}
